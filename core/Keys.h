// Every key of the save store, and how composed keys are built.
//
// The keys, their kinds and encodings are the stored format: a save written
// by any version of the game reads back through these same names. Composed
// keys are plain concatenations of fixed text and decimal integers, so they
// are not unique: vehicle 31 with item 2 and vehicle 3 with item 12 share a
// key, and the game keeps it that way to read existing saves.
#pragma once

#include <string>
#include <string_view>

struct Keys {
    // Wallet and level progress.
    static constexpr std::string_view coins = "coins";
    static constexpr std::string_view gems = "gems";
    static constexpr std::string_view Level = "Level";
    static constexpr std::string_view LevelChase = "LevelChase";
    static constexpr std::string_view selectedPlayer = "selectedPlayer";

    // Mode and settings.
    static constexpr std::string_view Mode = "Mode";
    static constexpr std::string_view playMode = "playMode";
    static constexpr std::string_view Control = "Control";
    static constexpr std::string_view Graphics = "Graphics";
    static constexpr std::string_view QualityLevel = "QualityLevel";
    static constexpr std::string_view musicVolume = "musicVolume";
    static constexpr std::string_view sfxVolume = "sfxVolume";  // float 0..1, default 1
    static constexpr std::string_view ghostCars = "ghostCars";  // int: 0 hides the ghost of a level's best run

    // Gameplay consumables.
    static constexpr std::string_view nitro = "nitro";
    static constexpr std::string_view FuelRes = "FuelRes";

    // Daily reward calendar.
    static constexpr std::string_view lastClaimedDay = "lastClaimedDay";
    static constexpr std::string_view clicked = "clicked";
    static constexpr std::string_view LastClaimed = "LastClaimed";
    static constexpr std::string_view Timepassed = "Timepassed";
    static constexpr std::string_view LeaveTimeData = "LeaveTimeData";

    // Vehicles and customisation; playerID is the vehicle's identifier.
    static std::string UnlockedPlayer(int playerID) { return compose("UnlockedPlayer", playerID); }
    static std::string PlayerColor(int playerID) { return compose("PlayerColor", playerID) + "playerStats"; }
    static std::string colorPurchased(int playerID, int colour) { return compose("colorPurchased", playerID, colour); }
    static std::string PlayerTyres(int playerID) { return compose("PlayerTyres", playerID); }
    static std::string tyrePurchased(int playerID, int tyre) { return compose("tyrePurchased", playerID, tyre); }
    static std::string PlayerSpoilers(int playerID) { return compose("PlayerSpoilers", playerID); }
    static std::string spoilerPurchased(int playerID, int spoiler) {
        return compose("spoilerPurchased", playerID, spoiler);
    }
    static std::string PlayerDecals(int playerID) { return compose("PlayerDecals", playerID); }
    static std::string decalsPurchased(int playerID, int decal) { return compose("decalsPurchased", playerID, decal); }
    // Day d (0..6) of the reward calendar: 1 when collected this week.
    static std::string Day(int d) { return compose("Day", d); }

    // Fixed text then each integer in plain decimal, no separator.
    template <class... Ints>
    static std::string compose(std::string_view fixed, Ints... parts) {
        std::string key(fixed);
        ((key += std::to_string(parts)), ...);
        return key;
    }
};

// Stored flag values; a flag is read by comparing for equality with these.
struct Flags {
    static constexpr int boughtItem = 2;                           // a bought customisation part
    static constexpr std::string_view ownedVehicle = "Purchased";  // an unlocked vehicle
    static constexpr int collectedDay = 1;                         // a collected calendar day
};
