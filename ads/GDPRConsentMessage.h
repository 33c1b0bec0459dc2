// Asks the primary network's consent service, when its screen starts,
// whether consent must be given, and shows the consent form again and
// again until it is no longer required. Stops at the first error.
#pragma once

#include <memory>
#include <optional>

#include "platform/ad_network.h"
#include "platform/component.h"

class GDPRConsentMessage : public Component {
public:
    void onStart() override;
    static void declare(ClassDecl<GDPRConsentMessage>& d);

private:
    void OnConsentInfoUpdated(std::optional<FormError> error);
    void LoadForm();
    void OnLoadConsentForm(std::shared_ptr<ConsentForm> form, std::optional<FormError> error);
    void OnShowForm(std::optional<FormError> error);

    std::shared_ptr<ConsentForm> _consentForm;
};
