"""The objects the splash screen creates that live for the whole run:
the ad manager (with its loading overlay and the app-open controller on the
same object), consent, cross-promotion and the sound manager."""
from lib import *

# The simulated networks accept any text as an id; these follow the shape
# of real unit ids so that logs read naturally.
LIVE_IDS = {
    "VideoAppId": "throttle-video-app", "Video_Interstitial_ID": "video-interstitial-live",
    "Video_RewardedVideo": "video-rewarded-live", "AdmobAPPID": "ca-app-throttle~live",
    "Intersitial": "primary/interstitial-gameplay", "Intersitial_MainMenu": "primary/interstitial-menu",
    "SmallBanner_L": "primary/banner-left", "SmallBanner_R": "primary/banner-right",
    "MediumBanner": "primary/banner-medium", "RewardedVideo": "primary/rewarded",
    "RewardedInt": "primary/rewarded-interstitial",
}
TEST_IDS = {k: "test/" + v for k, v in LIVE_IDS.items()}


def ad_manager():
    overlay = obj("Loading", [full(), comp("Image", color="#000000B0"),
                              comp("LoadingAds", handler="AdsManager")],
                  [text("Label", "LOADING...", size=(600, 80), font=40, color=WHITE)], active=False)
    return obj("AdsManager", [
        comp("AdmobAdsManager", AndroidAdmob_ID=LIVE_IDS, IosAndroid_ID=LIVE_IDS, TestAdmob_ID=TEST_IDS,
             EnableTestModeAds=False, DisableDebugLogs=True, Loading="AdsManager/Loading"),
        comp("AppOpenAdController", _adUnitId="primary/app-open"),
    ], [overlay])


def consent():
    return obj("Consent", [comp("GDPRConsentMessage")])


def cross_promotion():
    # Addresses are settings: empty by default, so the tiles stay hidden.
    links = [{"name": "Tile 1", "TextUrl": "", "ImageUrl": ""}, {"name": "Tile 2", "TextUrl": "", "ImageUrl": ""}]
    return obj("CrossPromotion", [comp("cpManager", _links=links, isAdBackendCall=False)])


def sound_manager():
    return obj("SoundManager", [
        comp("AudioSource", playOnEnable=False),
        comp("SoundManager", buttonMainSound="click", soundSource="SoundManager:AudioSource",
             mainMenuSound="SoundManager/MenuMusic", gamePlaySound="SoundManager/GameplayMusic"),
    ], [
        obj("MenuMusic", [comp("AudioSource", clip="music_menu", loop=True)]),
        obj("GameplayMusic", [comp("AudioSource", clip="music_drive", loop=True)], active=False),
    ])
