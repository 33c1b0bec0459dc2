// The replay file: what is written reads back the same, and a file that is
// not a whole replay of a version this game reads is one clear error.
#include "replay/replay_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <tuple>

#include "replay/level_identity.h"
#include "replay/replay_store.h"
#include "tools/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Builds one replay with something in every part and uses it as the starting point for the format
// and store tests. The format tests encode it, damage the bytes or the values, and check what
// decode makes of them. The store test changes its level number, outcome, time and level hash to
// play out a series of drives. The level identity test stands apart and works on small JSON files
// of its own. Every call returns a fresh copy, so a change made in one case does not reach the
// next.
replay::Replay sample() {
    replay::Replay r;
    replay::Header& h = r.header;
    h.level = "takedown 4";
    h.mode = 1;
    h.number = 4;
    h.levelFile = "levels/takedown_04.json";
    h.levelHash = "0123456789abcdef";
    h.vehicle = 2;
    h.vehicleName = "Car2";
    h.paint = 3;
    h.tyres = 1;
    // Each kind fills its own slot: the whole number, the float or the text. The slots it does not
    // use stay zero or empty.
    h.start = {{replay::StartValue::Kind::Int, "coins", 350, 0, ""},
               {replay::StartValue::Kind::Float, "FuelRes", 0, 61.25f, ""},
               {replay::StartValue::Kind::Text, "UnlockedPlayer2", 0, 0, "Purchased"}};
    h.stepRemainder = 0.0133333;
    h.outcome = replay::Outcome::Completed;
    h.coins = 340;
    h.cars = {"Vehicles/Car2", "Levels/Level4/Enemy"};
    h.finalPoses = {{{1.5f, 0.25f, -3.125f}, {0, 0.70710677f, 0, 0.70710677f}}, {{-7, 0.1f, 9}, {0, 0, 0, 1}}};
    for (int i = 0; i < 300; ++i) {
        // Frame 100 is longer than its neighbours, so a frame lost or moved on the way through the
        // file shows up in the comparison.
        r.frames.push_back(i == 100 ? 0.05f : 1.0f / 60);
        h.seconds += r.frames.back();
    }
    for (int i = 0; i < 250; ++i)
        r.steps.push_back({i < 200 ? 1.0f : 0.0f, i >= 200 ? 0.4f : 0.0f, std::sin(i * 0.1f), i > 240});
    // The last two presses are identical, same step and same button, and both must survive: a
    // reader that merged duplicates would fail the comparison.
    r.presses = {{0, "Canvas/Objective/Ok"}, {120, "Canvas/HUD/Boost"}, {120, "Canvas/HUD/Boost"}};
    // There are 25 rows for 250 steps, one for every ten. A row has 14 numbers, seven for each of
    // the two cars: a position and a quaternion.
    for (int i = 0; i < 25; ++i)
        r.path.push_back({float(i), 0.5f, float(-i), 0, 0, 0, 1, float(2 * i), 0.5f, 1.0f, 0, 0.6f, 0, 0.8f});
    return r;
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackBitForBit) {
    const replay::Replay r = sample();
    replay::Replay back;
    std::string error;
    ASSERT_TRUE(replay::decode(replay::encode(r), back, error)) << error;
    EXPECT_EQ(back, r);

    tools::TempDir dir("throttle-replay-file");
    // Neither folder exists yet, so writeFile has to create the whole chain. No .part file may be
    // left beside the finished one.
    const std::string file = dir.path() + "/deep/folder/a.replay";
    ASSERT_TRUE(replay::writeFile(file, r, error)) << error;
    EXPECT_FALSE(fs::exists(file + ".part"));
    // The target still holds the replay decoded above, so a reader that added to its lists instead
    // of replacing them would fail the next comparison.
    ASSERT_TRUE(replay::readFile(file, back, error)) << error;
    EXPECT_EQ(back, r);
}

TEST(ReplayFileTest, AFileThatIsNotAWholeReplayOfThisVersionIsOneClearError) {
    const std::string good = replay::encode(sample());
    auto with = [&](std::size_t at, char c) {
        std::string b = good;
        b[at] = c;
        return b;
    };
    std::string later = good;
    // Only the version byte changes and the checksum goes stale. The expected message names the
    // version, so a newer file is not mistaken for a damaged one.
    later[4] = static_cast<char>(replay::kFormatVersion + 1);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "it is not a replay file"},
        {"another kind of file", "PNG\x0d\x0a\x1a\x0a and more bytes", "it is not a replay file"},
        {"cut after the version", good.substr(0, 9), "it is truncated (9 bytes)"},
        {"cut in the middle", good.substr(0, good.size() / 2), "it is truncated or damaged"},
        {"cut by one byte", good.substr(0, good.size() - 1), "it is truncated or damaged"},
        {"a byte of the inputs garbled", with(good.size() - 200, static_cast<char>(good[good.size() - 200] ^ 0x5A)),
         "it is truncated or damaged"},
        {"a later format", later, "it was written in replay format 2 by a later version of the game"},
        {"format 0", with(4, 0), "its format version is 0"},
    };
    // Values no game records, under a good checksum: a frame of minus a second, full steering and then some.
    auto written = [](replay::Replay r) { return replay::encode(r); };
    // Each case starts again from sample(), so it carries a single bad value. encode() writes such
    // values without complaint, which leaves the refusal to decode().
    replay::Replay odd = sample();
    odd.frames[3] = -1;
    const std::string negativeFrame = written(odd);
    odd = sample();
    odd.steps[7].steer = 1.5f;
    const std::string overSteered = written(odd);
    odd = sample();
    // Comparisons with NaN are false, so a range check that asks whether the value is below 0 or
    // above 1 would let it through.
    odd.steps[7].throttle = std::nanf("");
    const std::string nanThrottle = written(odd);
    // The three tuples must deduce to the same type for this list to compile, so keep the middle
    // element a std::string in each.
    for (const auto& [what, bytes, says] :
         {std::tuple{"a negative frame", negativeFrame, "its frames cannot be read"},
          std::tuple{"steering past full lock", overSteered, "its steps cannot be read"},
          std::tuple{"a throttle that is no number", nanThrottle, "its steps cannot be read"}}) {
        SCOPED_TRACE(what);
        replay::Replay out;
        std::string error;
        EXPECT_FALSE(replay::decode(bytes, out, error));
        EXPECT_EQ(error, says);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled in beforehand, so a decode that writes its output before it has accepted the
        // whole file is caught by the level name below.
        replay::Replay out = sample();
        out.header.level = "untouched";
        std::string error;
        EXPECT_FALSE(replay::decode(c.bytes, out, error));
        // Compared as a prefix, because the message may go on after the expected words. The value
        // cases above compare the whole message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(out.header.level, "untouched") << "a refused file fills nothing in";
    }
    replay::Replay out;
    std::string error;
    EXPECT_FALSE(replay::readFile("/nonexistent/x.replay", out, error));
    EXPECT_EQ(error, "/nonexistent/x.replay: cannot be opened");
}

// Bytes that pass the checksum but were never written by the game (a tool's bug, a crafted
// file): each is read or refused, and nothing reads outside them.
TEST(ReplayFileTest, ABodyGarbledUnderAGoodChecksumIsReadOrRefusedSafely) {
    const std::string good = replay::encode(sample());
    // The standard fixes the sequence of mt19937 for a given seed, and plain remainders are used
    // instead of library distributions, so a failing round comes back the same everywhere.
    std::mt19937 dice(31);
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        // Takes off the four checksum bytes at the end. They are worked out again after the edits,
        // so the damage gets past the checksum and reaches the parsing code.
        std::string b = good.substr(0, good.size() - 4);
        const int edits = 1 + static_cast<int>(dice() % 4);
        for (int e = 0; e < edits; ++e) {
            // The first 8 bytes, which include the version, are left alone, otherwise many rounds
            // would stop there. Four edits remove at most 64 bytes, so the remainder is never
            // taken by zero.
            const std::size_t at = 8 + dice() % (b.size() - 8);
            switch (dice() % 3) {
                case 0:
                    b[at] = static_cast<char>(dice());
                    break;
                case 1:
                    // erase stops at the end of the string, so a count that runs past it is
                    // harmless.
                    b.erase(at, 1 + dice() % 16);
                    break;
                default:
                    b.insert(at, std::string(1 + dice() % 8, static_cast<char>(0xFF)));
            }
        }
        const std::uint32_t crc = replay::checksum(b);
        // The checksum is stored low byte first: 0x12345678 is appended as 78 56 34 12.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((crc >> (8 * k)) & 0xFF));
        replay::Replay out;
        std::string error;
        // Either answer is allowed, since an edit may produce another valid value. What counts is
        // that a refusal gives a reason and that no round crashes.
        if (!replay::decode(b, out, error)) {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    // More than five rounds in six must be refused, so a decoder that lets most damage through
    // fails here.
    EXPECT_GT(refused, 2500);
}

TEST(ReplayFileTest, ALevelsIdentityFollowsItsFileAndThePrefabsItPlaces) {
    tools::TempDir content("throttle-level-id");
    content.write("levels/chase_01.json",
                  R"({"name": "Chase1", "children": [{"name": "A", "prefab": "prefabs/a.json"}]})");
    // The level places a, and a in turn is built on b. Nothing names unused.json, so changing it
    // must leave the identity as it was.
    content.write("prefabs/a.json", R"({"name": "A", "prefab": "prefabs/b.json"})");
    content.write("prefabs/b.json", R"({"name": "B"})");
    content.write("prefabs/unused.json", R"({"name": "U"})");
    std::string error;
    const std::string first = replay::levelIdentity(content.path(), "levels/chase_01.json", error);
    ASSERT_EQ(first.size(), 16u) << error;
    EXPECT_EQ(replay::levelIdentity(content.path(), "levels/chase_01.json", error), first);
    content.write("prefabs/unused.json", R"({"name": "V"})");
    EXPECT_EQ(replay::levelIdentity(content.path(), "levels/chase_01.json", error), first);
    content.write("prefabs/b.json", R"({"name": "B2"})");
    const std::string second = replay::levelIdentity(content.path(), "levels/chase_01.json", error);
    EXPECT_NE(second, first) << "a prefab two levels down is part of the level";
    // A level that cannot be read has an empty identity, with the reason in error.
    EXPECT_EQ(replay::levelIdentity(content.path(), "levels/chase_02.json", error), "");
    EXPECT_EQ(error, "levels/chase_02.json cannot be read");
    // Mode 1 gives takedown files and mode 2 chase files, with the number padded to two digits.
    // Any mode without level files, such as 3 here, gives an empty name.
    EXPECT_EQ(replay::levelFileOf(1, 4), "levels/takedown_04.json");
    EXPECT_EQ(replay::levelFileOf(2, 12), "levels/chase_12.json");
    EXPECT_EQ(replay::levelFileOf(3, 0), "");
}

TEST(ReplayStoreTest, KeepsEachLevelsBestAndTheLastTwentyDrives) {
    tools::TempDir dir("throttle-replay-store");
    replay::ReplayStore store(dir.path() + "/replays");
    auto drive = [](int number, replay::Outcome outcome, double seconds, const char* hash = "aaaaaaaaaaaaaaaa") {
        replay::Replay r = sample();
        r.header.number = number;
        r.header.outcome = outcome;
        r.header.seconds = seconds;
        r.header.levelHash = hash;
        return r;
    };
    // Returns -1 when there is no readable best. The header it asks with always carries the
    // default hash, yet it must find the best kept under the other hash further down, so bestOf
    // may not depend on the level's hash.
    auto bestSeconds = [&](int number) {
        replay::Replay r;
        std::string error;
        return replay::readFile(store.bestOf(drive(number, replay::Outcome::Completed, 0).header), r, error)
                   ? r.header.seconds
                   : -1.0;
    };
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(store.keep(drive(4, replay::Outcome::Completed, 80), written, error)) << error;
    // At 50 seconds this is faster than the best of 80, so a store that compared times without
    // looking at the outcome would wrongly replace it.
    ASSERT_TRUE(store.keep(drive(4, replay::Outcome::Failed, 50), written, error)) << error;
    ASSERT_TRUE(store.keep(drive(4, replay::Outcome::Completed, 90), written, error)) << error;
    EXPECT_EQ(bestSeconds(4), 80) << "a failed or slower drive is no best";
    ASSERT_TRUE(store.keep(drive(4, replay::Outcome::Completed, 70), written, error)) << error;
    EXPECT_EQ(bestSeconds(4), 70);
    // The level changed: its first completed drive is the best on the new version, slower or not.
    ASSERT_TRUE(store.keep(drive(4, replay::Outcome::Completed, 95, "bbbbbbbbbbbbbbbb"), written, error)) << error;
    EXPECT_EQ(bestSeconds(4), 95);
    EXPECT_EQ(bestSeconds(5), -1);

    // Five drives were kept above, so these bring the total to 35.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(store.keep(drive(5, replay::Outcome::Failed, i), written, error));
    std::vector<std::string> drives;
    for (const auto& e : fs::directory_iterator(store.folder()))
        if (e.path().filename().string().rfind("drive_", 0) == 0) drives.push_back(e.path().filename().string());
    // Directory order is unspecified. The zero-padded numbers make the order of the names the
    // order of the drives.
    std::sort(drives.begin(), drives.end());
    ASSERT_EQ(drives.size(), 20u);
    // Of 35 drives the last twenty are 16 to 35. The fifteen dropped are the five of level 4 and
    // the first ten of level 5.
    EXPECT_EQ(drives.front(), "drive_000016_takedown_05.replay");
    EXPECT_EQ(drives.back(), "drive_000035_takedown_05.replay");
    // All of level 4's numbered drives are gone by now, so its best has to be a file of its own
    // that the limit of twenty does not touch.
    EXPECT_TRUE(fs::exists(store.bestOf(drive(4, replay::Outcome::Completed, 0).header)));
}

}  // namespace
