/*
 * Asks two simulated ad networks what they are showing, draws it over the game, and tells them how
 * the player closed it. Data comes in through update, which sets the kind, the unit and the clock
 * that closable, press, back and draw then read, so it has to run before them. Control goes back
 * through close or the consent form, which report to a network and set closing_ until update finds
 * nothing showing. Drawing and hit-testing share closeRect and consentRect, so a button cannot
 * drift away from the area that reacts.
 */
#include "desktop/ad_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "services/sim_ad_network.h"
#include "services/sim_video_ad_network.h"

namespace desktop {
namespace {

// Lowercases its own copy of the text, so the word must be given in lower case: "Unit_Reward"
// becomes "unit_reward", which contains "reward". The unsigned char parameter keeps tolower
// defined for bytes above 127.
bool mentions(std::string text, const char* word) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find(word) != std::string::npos;
}

// Measures the text unwrapped and steps back by half its size, so c is the middle: text 100 wide
// centred on x = 400 starts at 350. Without a font nothing is drawn.
void centredText(ImDrawList& dl, ImFont* font, float size, Vector2 c, ImU32 col, const char* text) {
    if (!font) return;
    ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, text);
    dl.AddText(font, size, {c.x - ts.x / 2, c.y - ts.y / 2}, col, text);
}

void button(ImDrawList& dl, ImFont* font, engine::UiRect r, ImU32 fill, const char* text, float scale) {
    dl.AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, fill, 10 * scale);
    centredText(dl, font, 28 * scale, r.centre(), IM_COL32(255, 255, 255, 255), text);
}

// Banner sizes in canvas units, as the network's dp sizes.
Vector2 bannerSize(::AdSize s) { return s == ::AdSize::MediumRectangle ? Vector2{300, 250} : Vector2{320, 50}; }

// Starts from the centre, and a case overrides just the axes it pins, so Top and Bottom stay
// centred across. At scale 1 a 320 by 50 banner at the Bottom of a 1280 by 720 window gets x =
// (1280 - 320) / 2 = 480 and y = 720 - 50 = 670.
engine::UiRect anchored(AdPosition p, Vector2 size, Vector2 window, float scale) {
    float w = size.x * scale, h = size.y * scale;
    float x = (window.x - w) / 2, y = (window.y - h) / 2;
    switch (p) {
        case AdPosition::Top:
            y = 0;
            break;
        case AdPosition::Bottom:
            y = window.y - h;
            break;
        case AdPosition::TopLeft:
            x = 0, y = 0;
            break;
        case AdPosition::TopRight:
            x = window.x - w, y = 0;
            break;
        case AdPosition::BottomLeft:
            x = 0, y = window.y - h;
            break;
        case AdPosition::BottomRight:
            x = window.x - w, y = window.y - h;
            break;
        case AdPosition::Center:
            break;
    }
    return {x, y, w, h};
}
}  // namespace

// Keeps plain pointers and owns neither network: they must stay alive for as long as the overlay
// is used, or be replaced by another attach.
void AdOverlay::attach(services_impl::SimulatedAdNetwork* primary, services_impl::SimulatedVideoAdNetwork* secondary) {
    primary_ = primary;
    secondary_ = secondary;
    if (primary_) primary_->setPlayerCloses(true);
    if (secondary_) secondary_->setPlayerCloses(true);
}

void AdOverlay::update(double now) {
    now_ = now;
    std::optional<Kind> kind;
    std::string unit;
    // The order of the tests is a priority: the form hides the primary network's ad, and the
    // secondary is asked only when the primary shows nothing.
    if (primary_ && primary_->formShowing()) {
        kind = Kind::ConsentForm;
    } else if (primary_ && primary_->showing()) {
        unit = primary_->showing()->unitId;
        switch (primary_->showing()->format) {
            case services_impl::AdFormat::Rewarded:
            case services_impl::AdFormat::RewardedInterstitial:
                kind = Kind::Rewarded;
                break;
            case services_impl::AdFormat::AppOpen:
                kind = Kind::AppOpen;
                break;
            // A format without a case of its own gets the interstitial's look and its 3 second
            // wait.
            default:
                kind = Kind::Interstitial;
                break;
        }
    } else if (secondary_ && secondary_->showing()) {
        unit = *secondary_->showing();
        // The secondary network serves both kinds by unit; its rewarded units say so.
        kind = mentions(unit, "reward") ? Kind::Rewarded : Kind::Interstitial;
    }
    // An update that finds nothing showing is what clears closing_ and lets the next ad appear.
    if (!kind) {
        shown_.reset();
        closing_ = false;
        return;
    }
    // A network can still report the ad just closed; without this return it would pop up again
    // with a fresh countdown.
    if (closing_) return;
    // An empty shown_ differs from any kind, so the first update with an ad starts its clock.
    // While kind and unit stay the same, since_ is left alone and secondsShown grows.
    if (kind != shown_ || unit != unit_) since_ = now;
    shown_ = kind;
    unit_ = unit;
}

bool AdOverlay::closable() const {
    if (!active()) return false;
    switch (*shown_) {
        case Kind::Interstitial:
            return secondsShown() >= kInterstitialCloseAfter;
        case Kind::AppOpen:
            return secondsShown() >= kAppOpenCloseAfter;
        case Kind::Rewarded:
        case Kind::ConsentForm:
            return true;
    }
    return false;
}

// The secondary network hears the outcome only if the primary did not accept it. If neither does,
// the overlay stays up and the player can try again.
void AdOverlay::close(bool completed) {
    using services_impl::ShowOutcome;
    ShowOutcome o = completed ? ShowOutcome::Complete : ShowOutcome::Skip;
    bool done = (primary_ && primary_->finishShow(o)) || (secondary_ && secondary_->finishShow(o));
    if (done) {
        closing_ = true;
        shown_.reset();
    }
}

engine::UiRect AdOverlay::closeRect(Vector2 window) const {
    float s = engine::UiLayout(window).scale();
    if (shown_ == Kind::AppOpen) return {window.x / 2 - 200 * s, window.y - 130 * s, 400 * s, 80 * s};
    return {window.x - 200 * s, 24 * s, 176 * s, 64 * s};
}

// The buttons mirror each other about the middle with 40 units between them: at scale 1 and 1280
// wide, refusing spans 340 to 620 and consenting 660 to 940.
engine::UiRect AdOverlay::consentRect(Vector2 window, bool consent) const {
    float s = engine::UiLayout(window).scale();
    float y = window.y / 2 + 90 * s;
    return consent ? engine::UiRect{window.x / 2 + 20 * s, y, 280 * s, 70 * s}
                   : engine::UiRect{window.x / 2 - 300 * s, y, 280 * s, 70 * s};
}

bool AdOverlay::press(Vector2 at, Vector2 window) {
    if (!active()) return false;
    if (shown_ == Kind::ConsentForm) {
        for (bool consent : {true, false})
            if (consentRect(window, consent).contains(at) && primary_ && primary_->finishForm(consent)) {
                closing_ = true;
                shown_.reset();
            }
        return true;
    }
    // Only a rewarded video left early counts as skipped: at 4.9 s close gets false, at 5.0 s
    // true. The other kinds count as completed as soon as they can be closed.
    if (closable() && closeRect(window).contains(at))
        close(shown_ != Kind::Rewarded || secondsShown() >= kRewardedSeconds);
    return true;
}

bool AdOverlay::back() {
    // The form and a running countdown use up the key without closing; with nothing on screen the
    // result is false, so the key is free for the game.
    if (!active() || shown_ == Kind::ConsentForm || !closable()) return active();
    close(shown_ != Kind::Rewarded || secondsShown() >= kRewardedSeconds);
    return true;
}

void AdOverlay::draw(ImDrawList& dl, ImFont* font, Vector2 window) const {
    const float s = engine::UiLayout(window).scale();
    // Banners sit under the full-screen formats.
    if (primary_)
        for (const auto& b : primary_->banners()) {
            if (!b.loaded || !b.visible) continue;
            engine::UiRect r = anchored(b.position, bannerSize(b.size), window, s);
            dl.AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, IM_COL32(245, 245, 250, 255));
            dl.AddRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, IM_COL32(52, 144, 220, 255), 0, 0, 3 * s);
            dl.AddRectFilled({r.x, r.y}, {r.x + 34 * s, r.y + 20 * s}, IM_COL32(255, 180, 0, 255));
            centredText(dl, font, 14 * s, {r.x + 17 * s, r.y + 10 * s}, IM_COL32(20, 20, 20, 255), "Ad");
            centredText(dl, font, (b.size == ::AdSize::MediumRectangle ? 26 : 18) * s, r.centre(),
                        IM_COL32(40, 40, 60, 255), "Test ad");
        }
    if (!active()) return;
    if (shown_ == Kind::ConsentForm) {
        dl.AddRectFilled({0, 0}, {window.x, window.y}, IM_COL32(0, 0, 0, 160));
        engine::UiRect box{window.x / 2 - 340 * s, window.y / 2 - 200 * s, 680 * s, 400 * s};
        dl.AddRectFilled({box.x, box.y}, {box.x + box.width, box.y + box.height}, IM_COL32(250, 250, 252, 255), 16 * s);
        centredText(dl, font, 34 * s, {window.x / 2, box.y + 60 * s}, IM_COL32(30, 30, 40, 255), "Your privacy");
        centredText(dl, font, 22 * s, {window.x / 2, box.y + 130 * s}, IM_COL32(60, 60, 70, 255),
                    "This game shows ads. May we use your data");
        centredText(dl, font, 22 * s, {window.x / 2, box.y + 165 * s}, IM_COL32(60, 60, 70, 255),
                    "to show ads that suit you?");
        button(dl, font, consentRect(window, true), IM_COL32(52, 144, 220, 255), "CONSENT", s);
        button(dl, font, consentRect(window, false), IM_COL32(120, 124, 140, 255), "DO NOT CONSENT", s);
        return;
    }
    const bool rewarded = shown_ == Kind::Rewarded, appOpen = shown_ == Kind::AppOpen;
    ImU32 bg = rewarded ? IM_COL32(24, 60, 110, 255) : appOpen ? IM_COL32(30, 30, 36, 255) : IM_COL32(90, 30, 110, 255);
    dl.AddRectFilled({0, 0}, {window.x, window.y}, bg);
    // A slow sweep so the "video" visibly plays.
    float phase = static_cast<float>(std::fmod(secondsShown() * 0.4, 1.0));
    // The phase runs from 0 to 1 in 1 / 0.4 = 2.5 s, and the band reaches 200 units to either side
    // of it.
    dl.AddRectFilled({phase * window.x - 200 * s, 0}, {phase * window.x + 200 * s, window.y},
                     IM_COL32(255, 255, 255, 18));
    centredText(dl, font, 26 * s, {window.x / 2, window.y * 0.3f}, IM_COL32(255, 255, 255, 200),
                appOpen    ? "Sponsored"
                : rewarded ? "Rewarded video"
                           : "Advertisement");
    centredText(dl, font, 64 * s, {window.x / 2, window.y * 0.45f}, IM_COL32(255, 255, 255, 255), "Test ad");
    centredText(dl, font, 20 * s, {window.x / 2, window.y * 0.56f}, IM_COL32(255, 255, 255, 150), unit_.c_str());
    char text[64];
    engine::UiRect close = closeRect(window);
    // Tested before closable, which is true for a rewarded video from the start and so cannot tell
    // SKIP from CLOSE.
    if (rewarded) {
        double left = kRewardedSeconds - secondsShown();
        if (left > 0) {
            // Rounding up keeps the count at 1 or more until the reward is earned: 4.2 s left
            // shows 5, 0.1 s shows 1.
            std::snprintf(text, sizeof text, "Reward in %d s", static_cast<int>(std::ceil(left)));
            centredText(dl, font, 34 * s, {window.x / 2, window.y * 0.7f}, IM_COL32(255, 180, 0, 255), text);
            button(dl, font, close, IM_COL32(0, 0, 0, 140), "SKIP", s);
        } else {
            centredText(dl, font, 34 * s, {window.x / 2, window.y * 0.7f}, IM_COL32(56, 193, 114, 255),
                        "Reward earned!");
            button(dl, font, close, IM_COL32(56, 193, 114, 255), "CLOSE", s);
        }
    } else if (closable()) {
        button(dl, font, close, appOpen ? IM_COL32(52, 144, 220, 255) : IM_COL32(0, 0, 0, 140),
               appOpen ? "CONTINUE TO GAME" : "CLOSE  X", s);
    } else {
        double left = (appOpen ? kAppOpenCloseAfter : kInterstitialCloseAfter) - secondsShown();
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::ceil(left)));
        // The countdown fills the right-hand 64 units of the close rectangle, so the button later
        // appears around the same corner.
        button(dl, font, {close.x + close.width - 64 * s, close.y, 64 * s, 64 * s}, IM_COL32(0, 0, 0, 140), text, s);
    }
}

}  // namespace desktop
