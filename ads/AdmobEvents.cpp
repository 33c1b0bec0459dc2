/*
 * Translates ad event codes into analytics names. The names are composed from a compact table of
 * rows on first use and kept for the rest of the run, and admobEventName reads them by the code's
 * number. The reflection data is separate and carries the enum's own member names.
 */
#include "ads/AdmobEvents.h"

#include <array>
#include <string>

namespace {
// Which ad event each member stands for: format code, step word and the
// members at the high, medium and low tiers (-1: no such member). The reward
// members appear nowhere, so they keep no name.
struct EventRow {
    const char* format;
    const char* step;
    // Positions in the enum, written as plain numbers, so they must follow any change in the order
    // of THROTTLE_ADMOB_EVENTS.
    int tiers[3];
};
// The step words become part of the names sent, including the two spellings NoInventery and
// NoInventory, so changing one renames the event. The last riAd rows step by three, as in 86, 89,
// 92, because the enum groups those members by tier.
constexpr EventRow kRows[] = {
    {"iAd", "LoadRequest", {2, 3, 4}},     {"iAd", "ShowCall", {5, 6, 7}},       {"iAd", "WillDisplay", {8, 9, 10}},
    {"iAd", "Displayed", {11, 12, 13}},    {"iAd", "NoInventery", {14, 15, 16}}, {"iAd", "Closed", {17, 18, 19}},
    {"iAd", "Loaded", {20, 21, 22}},       {"AB", "LoadRequest", {23, 24, 25}},  {"AB", "ShowCall", {26, 27, 28}},
    {"AB", "Displayed", {32, 33, 34}},     {"AB", "NoInventory", {35, 36, 37}},  {"AB", "Loaded", {29, 30, 31}},
    {"MB", "LoadRequest", {38, 39, 40}},   {"MB", "ShowCall", {41, 42, 43}},     {"MB", "Displayed", {47, 48, 49}},
    {"MB", "NoInventory", {50, 51, 52}},   {"MB", "Loaded", {44, 45, 46}},       {"rAd", "LoadRequest", {53, 54, 55}},
    {"rAd", "ShowCall", {56, 57, 58}},     {"rAd", "WillDisplay", {59, 60, 61}}, {"rAd", "Displayed", {62, 63, 64}},
    {"rAd", "NoInventery", {65, 66, 67}},  {"rAd", "Closed", {68, 69, 70}},      {"rAd", "Loaded", {71, 72, 73}},
    {"riAd", "LoadRequest", {77, 78, 79}}, {"riAd", "ShowCall", {80, 81, 82}},   {"riAd", "Displayed", {86, 89, 92}},
    {"riAd", "NoInventery", {83, 84, 85}}, {"riAd", "Closed", {87, 90, 93}},
};

const std::array<std::string, kAdmobEventCount>& names() {
    static const std::array<std::string, kAdmobEventCount> table = [] {
        std::array<std::string, kAdmobEventCount> t;
        t[0] = "AdmobInitializing";
        t[1] = "AdmobInitialized";
        const char tierLetter[3] = {'H', 'M', 'L'};
        // For the row iAd, ShowCall, {5, 6, 7}, i = 1 fills t[6] with "Admob_iAd_ShowCall_M_Ecpm".
        // Entries that no row mentions stay empty strings.
        for (const EventRow& r : kRows)
            for (int i = 0; i < 3; ++i)
                t[static_cast<std::size_t>(r.tiers[i])] =
                    std::string("Admob_") + r.format + "_" + r.step + "_" + tierLetter[i] + "_Ecpm";
        return t;
    }();
    return table;
}
}  // namespace

// The view points into the static table, so it stays valid after the call. A number outside the
// enum, possible through a cast, gives an empty view instead of a read past the table.
std::string_view admobEventName(AdmobEvents e) {
    int i = static_cast<int>(e);
    if (i < 0 || i >= kAdmobEventCount) return {};
    return names()[static_cast<std::size_t>(i)];
}

// The unnamed argument only selects the overload. The # operator turns each member into its source
// name, so 6 appears here as ShowInterstitial_Medium_Ecpm.
const EnumInfo& enumInfo(AdmobEvents) {
#define THROTTLE_ADMOB_EVENT_ENTRY(name) {#name, AdmobEvents::name},
    static const EnumInfo e =
        makeEnumInfo<AdmobEvents>("AdmobEvents", {THROTTLE_ADMOB_EVENTS(THROTTLE_ADMOB_EVENT_ENTRY)});
#undef THROTTLE_ADMOB_EVENT_ENTRY
    return e;
}
