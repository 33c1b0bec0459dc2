// A wallet label: shows the coin (or gem) balance and redraws whenever that
// balance is written, for as long as it is enabled.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class CallbackList;
class SaveData;

class CashUpdate : public Component {
public:
    Ref<Text> CashText;  // the coin label
    Ref<Text> GemsText;  // the gem label
    bool cash = false;   // shows coins
    bool gems = false;   // shows gems; only when cash is false
    SaveData* database = nullptr;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onDestroy() override;
    // Writes the balance in plain decimal into its label; nothing when neither kind is chosen.
    void updateCash();
    static void declare(ClassDecl<CashUpdate>& d);

private:
    void unsubscribe();
    // The list registered with when enabled, so disabling leaves the same one
    // even if `cash` or `gems` changed in between.
    CallbackList* subscribed_ = nullptr;
};
