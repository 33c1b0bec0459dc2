// The cross-promotion manager: lives for the whole run, downloads every
// entry's image and target link once when it first starts (one request at a
// time per kind), and, when switched on, fetches and stores two remote
// status texts that nothing acts on.
#pragma once

#include <string>
#include <vector>

#include "ads/Links.h"
#include "platform/component.h"
#include "platform/lifetime.h"

class cpManager : public Component {
public:
    // The first created manager; later ones destroy their own object.
    static Ref<cpManager> instance;

    std::vector<Links> _links;
    bool isAdBackendCall = false;
    std::string AdsStatusLink;
    std::string getAdsStatus;
    std::string bannerAdLink;
    std::string getBannerStatus;
    float AdsVersionID = 0;
    float versionID = 0;

    void onCreate() override;
    void onStart() override;

    Task GetTexture();
    Task GetText();
    Task checkAdsStatus();
    Task checkBannerAds();

    static void declare(ClassDecl<cpManager>& d);
};

// A whole text read as a finite decimal number (surrounding blanks allowed); false when it is not one.
bool readDecimal(const std::string& text, float& out);
