/*
 * Runs the consent flow as a chain of callbacks: onStart requests the consent state,
 * OnConsentInfoUpdated loads a form if one is available, OnLoadConsentForm shows it, and
 * OnShowForm loads the next. The steps that need the network look it up anew and end the chain
 * quietly when it is null.
 */
#include "ads/GDPRConsentMessage.h"

#include "ads/AdSupport.h"

using namespace ad_support;

void GDPRConsentMessage::onStart() {
    AdNetwork* net = primary();
    if (!net) return;
    ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.consentDebugSettings.debugGeography = DebugGeography::EEA;
    request.consentDebugSettings.testDeviceHashedIds = {""};
    // The answer may come after this component is destroyed; the Ref then yields null and the
    // callback does nothing.
    Ref<GDPRConsentMessage> self(this);
    net->consent().update(request, [self](std::optional<FormError> e) {
        if (auto* c = self.get()) c->OnConsentInfoUpdated(std::move(e));
    });
}

void GDPRConsentMessage::OnConsentInfoUpdated(std::optional<FormError> e) {
    if (e) {
        info(e->toString());
        error(e->toString() + " " + e->message + " " + std::to_string(e->errorCode));
        return;
    }
    if (AdNetwork* net = primary(); net && net->consent().isConsentFormAvailable()) LoadForm();
}

void GDPRConsentMessage::LoadForm() {
    AdNetwork* net = primary();
    if (!net) return;
    Ref<GDPRConsentMessage> self(this);
    net->consent().loadForm([self](std::shared_ptr<ConsentForm> form, std::optional<FormError> e) {
        if (auto* c = self.get()) c->OnLoadConsentForm(std::move(form), std::move(e));
    });
}

void GDPRConsentMessage::OnLoadConsentForm(std::shared_ptr<ConsentForm> form, std::optional<FormError> e) {
    if (e) {
        error(e->toString());
        return;
    }
    // The field keeps the form referenced after this call returns, while its show callback may
    // still be pending.
    _consentForm = std::move(form);
    AdNetwork* net = primary();
    // The loop ends here: once the status is no longer Required, the form just loaded is kept but
    // not shown.
    if (!_consentForm || !net || net->consent().consentStatus() != ConsentStatus::Required) return;
    Ref<GDPRConsentMessage> self(this);
    _consentForm->show([self](std::optional<FormError> err) {
        if (auto* c = self.get()) c->OnShowForm(std::move(err));
    });
}

void GDPRConsentMessage::OnShowForm(std::optional<FormError> e) {
    // A form closed without error does not settle the matter; the status is checked again once the
    // next form has loaded.
    if (!e) LoadForm();
}

void GDPRConsentMessage::declare(ClassDecl<GDPRConsentMessage>&) {}

THROTTLE_COMPONENT(GDPRConsentMessage)
