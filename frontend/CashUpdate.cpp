/*
 * Shows the coin or gem count of SaveData in a text label. Between enable and disable it listens
 * to one change event, whose callback, updateCash, rewrites the text; the first start writes it
 * too.
 */
#include "frontend/CashUpdate.h"

#include <string>

#include "core/SaveData.h"

void CashUpdate::onCreate() { database = SaveData::instance; }

void CashUpdate::onEnable() {
    unsubscribe();
    // With both flags set cash wins, here and in updateCash, so the event matches the text; with
    // neither, nothing is subscribed.
    if (cash)
        subscribed_ = &SaveData::allCashUpdate;
    else if (gems)
        subscribed_ = &SaveData::allGemsUpdate;
    if (subscribed_) subscribed_->add(Callback::of(this, &CashUpdate::updateCash));
}

void CashUpdate::onDisable() { unsubscribe(); }

// A destroyed label must never be called back, whatever order the teardown takes.
void CashUpdate::onDestroy() { unsubscribe(); }

void CashUpdate::onStart() { updateCash(); }

void CashUpdate::unsubscribe() {
    // Goes by the remembered event, not the flags, which may have changed since; the null makes
    // onDestroy after onDisable a no-op.
    if (subscribed_) subscribed_->remove(Callback::of(this, &CashUpdate::updateCash));
    subscribed_ = nullptr;
}

void CashUpdate::updateCash() {
    SaveData* data = database ? database : SaveData::instance;
    if (cash) {
        if (Text* t = CashText.get()) t->text = std::to_string(data->Coins());
    } else if (gems) {
        if (Text* t = GemsText.get()) t->text = std::to_string(data->Gems());
    }
}

void CashUpdate::declare(ClassDecl<CashUpdate>& d) {
    d.field("CashText", &CashUpdate::CashText)
        .field("GemsText", &CashUpdate::GemsText)
        .field("cash", &CashUpdate::cash)
        .field("gems", &CashUpdate::gems)
        .method("updateCash", &CashUpdate::updateCash);
}

THROTTLE_COMPONENT(CashUpdate)
