/*
 * Keeps a single manager alive across screen loads and fills its link entries and status texts
 * from the web. The first object created claims the shared instance, and onStart then launches
 * coroutines that wait for each answer and write it into the manager's own fields. The picture and
 * link loops run independently, so an entry can have one before the other.
 */
#include "ads/cpManager.h"

#include <charconv>
#include <cmath>

#include "ads/AdSupport.h"
#include "platform/app_shell.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/web_fetch.h"

using namespace ad_support;

Ref<cpManager> cpManager::instance;

THROTTLE_ON_RESET(cpManager) { cpManager::instance.reset(); }

bool readDecimal(const std::string& text, float& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank(*b)) ++b;
    while (e > b && blank(e[-1])) --e;
    // from_chars takes a minus sign but no leading plus, so the plus is skipped by hand: " +1.5"
    // reads as 1.5.
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    float v = 0;
    // Parsing stops at the first character that does not fit, so the end must be checked too:
    // "1.2.3" yields 1.2 with end at the second dot and is refused. On refusal out keeps its
    // earlier value.
    auto [end, ec] = std::from_chars(b, e, v, std::chars_format::general);
    // "nan" and "inf" parse as floats but are no number a server means.
    if (ec != std::errc() || end != e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void cpManager::onCreate() {
    if (instance) {
        gameObject().destroy();
        return;
    }
    instance = this;
    gameObject().dontDestroyOnLoad();
}

void cpManager::onStart() {
    // A duplicate is on its way out: it must not fetch anything.
    if (instance.get() != this) return;
    startTask(GetTexture());
    startTask(GetText());
    if (isAdBackendCall) {
        startTask(checkAdsStatus());
        startTask(checkBannerAds());
        // A version with two dots is not a decimal, so it leaves versionID unchanged.
        if (AppShell* app = services().app) readDecimal(app->version(), versionID);
    }
}

Task cpManager::GetTexture() {
    for (std::size_t i = 0; i < _links.size(); ++i) {
        // Fetched anew for every entry because the loop is suspended between them; without the
        // service the remaining entries stay as they are.
        WebFetch* web = services().web;
        if (!web) co_return;
        auto request = web->getImage(_links[i].ImageUrl);
        co_await untilDone(request);
        // The list may have shrunk during the wait, so the index is tested again before the write.
        // A failed download leaves this entry's texture alone and the loop goes on to the next.
        if (i < _links.size() && !request->networkError()) _links[i].CpTexture = request->texture();
    }
}

Task cpManager::GetText() {
    for (std::size_t i = 0; i < _links.size(); ++i) {
        WebFetch* web = services().web;
        if (!web) co_return;
        auto request = web->getText(_links[i].TextUrl);
        co_await untilDone(request);
        if (i < _links.size() && !request->networkError()) {
            info(request->text());
            _links[i].Link = request->text();
        }
    }
}

Task cpManager::checkAdsStatus() {
    WebFetch* web = services().web;
    if (!web) co_return;
    auto request = web->getText(AdsStatusLink);
    co_await untilDone(request);
    info(request->text());
    getAdsStatus = request->text();
    // The raw text stays in getAdsStatus even when it is no number; AdsVersionID then keeps its
    // previous value.
    readDecimal(getAdsStatus, AdsVersionID);
}

Task cpManager::checkBannerAds() {
    WebFetch* web = services().web;
    if (!web) co_return;
    auto request = web->getText(bannerAdLink);
    co_await untilDone(request);
    info(request->text());
    getBannerStatus = request->text();
}

void cpManager::declare(ClassDecl<cpManager>& d) {
    d.field("_links", &cpManager::_links)
        .field("isAdBackendCall", &cpManager::isAdBackendCall)
        .field("AdsStatusLink", &cpManager::AdsStatusLink)
        .field("getAdsStatus", &cpManager::getAdsStatus)
        .field("bannerAdLink", &cpManager::bannerAdLink)
        .field("getBannerStatus", &cpManager::getBannerStatus)
        .field("AdsVersionID", &cpManager::AdsVersionID)
        .field("versionID", &cpManager::versionID)
        .task("GetTexture", &cpManager::GetTexture)
        .task("GetText", &cpManager::GetText)
        .task("checkAdsStatus", &cpManager::checkAdsStatus)
        .task("checkBannerAds", &cpManager::checkBannerAds);
}

THROTTLE_COMPONENT(cpManager)
