/*
 * Turns a recorded drive into one block of bytes and back, and stores that block as a file. The
 * block holds the magic, the format version, a JSON header, run-coded frame times and driver
 * inputs, presses, sampled car poses and a closing checksum. Writer and Reader mirror each other,
 * and nothing in the bytes names the binary sections, so encode and decode must keep the same
 * order and widths. decode checks magic, version and checksum before it parses, and builds a local
 * Replay that reaches the caller only when everything fitted. writeFile and readFile wrap the two
 * with disk access and put the path in front of error texts.
 */
#include "replay/replay_file.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace replay {
namespace {

constexpr char kMagic[4] = {'T', 'R', 'P', 'L'};
// Far above any real drive (an hour of steps is 180 000): a length beyond it is a garbled file.
constexpr std::uint64_t kMaxCount = 50'000'000;

// The common reflected CRC-32, one table lookup per byte. The table is built on the first call and
// kept. Empty input gives 0, since the start value and the final inversion cancel out.
std::uint32_t crcOf(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    // Lowest byte first, whatever the host's own byte order: 0x01020304 is stored as 04 03 02 01.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // Seven bits per byte, lowest group first, with the top bit set while more follow. 300 becomes
    // AC 02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 leaves 2. Values below
    // 128 take one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<char>(v));
    }
    void text(std::string_view s) {
        varint(s.size());
        out.append(s);
    }
    // Runs of equal 32-bit values: the run count, then each run's length and value.
    template <class Get>
    void runs(std::size_t n, Get get) {
        // The values 5, 5, 7 are written as 2 runs: 2 times 5, then 1 time 7. Floats arrive as bit
        // patterns, so equality is exact and 0.0 and -0.0 form separate runs. The total n is not
        // written here; the caller stores it first, because Reader::runs has to be told it.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> rs;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t v = get(i);
            if (!rs.empty() && rs.back().second == v)
                ++rs.back().first;
            else
                rs.push_back({1, v});
        }
        varint(rs.size());
        for (auto& [count, v] : rs) {
            varint(count);
            u32(v);
        }
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view b) : bytes(b) {}
    bool u32(std::uint32_t& v) {
        // The subtraction is unsigned and relies on `at` never passing the end of `bytes`. Every
        // read here checks what is left before it advances, and code that sets `at` or `bytes`
        // directly must keep to that too.
        if (bytes.size() - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at++])) << (8 * i);
        return true;
    }
    bool varint(std::uint64_t& v) {
        v = 0;
        // Ten bytes at most, enough for 64 bits. Input that ends early, or still asks for more
        // after the tenth byte, is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return false;
            const auto b = static_cast<unsigned char>(bytes[at++]);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // For numbers that size a container or a loop: the cap is applied before memory is reserved
    // for them.
    bool count(std::uint64_t& v) { return varint(v) && v <= kMaxCount; }
    bool text(std::string& s) {
        std::uint64_t n = 0;
        // The length is compared with the bytes left before anything is copied, so a garbled
        // length fails instead of giving a shortened string.
        if (!varint(n) || n > bytes.size() - at) return false;
        s.assign(bytes.substr(at, n));
        at += n;
        return true;
    }
    // `n` values from runs; false when the runs do not add up to exactly n.
    bool runs(std::size_t n, std::vector<std::uint32_t>& out) {
        std::uint64_t rs = 0;
        if (!count(rs)) return false;
        out.clear();
        out.reserve(n);
        for (std::uint64_t r = 0; r < rs; ++r) {
            std::uint64_t c = 0;
            std::uint32_t v = 0;
            // Writer never makes an empty run, so a zero length is an error. `out` never grows
            // beyond n, which keeps n - out.size() from wrapping: with n = 10 and 8 values read, a
            // run of 3 is refused.
            if (!count(c) || !u32(v) || c == 0 || c > n - out.size()) return false;
            out.insert(out.end(), c, v);
        }
        return out.size() == n;
    }
    std::string_view bytes;
    std::size_t at = 0;
};

nlohmann::json poseJson(const Pose& p) {
    return {{"position", {p.position[0], p.position[1], p.position[2]}},
            {"rotation", {p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]}}};
}

// A missing or mistyped entry throws a JSON exception, so this has to be called inside
// headerFrom's try block.
Pose poseFrom(const nlohmann::json& j) {
    Pose p;
    for (int i = 0; i < 3; ++i) p.position[i] = j.at("position").at(i).get<float>();
    for (int i = 0; i < 4; ++i) p.rotation[i] = j.at("rotation").at(i).get<float>();
    return p;
}

// The key names are part of the file format: headerFrom looks up the same ones and refuses a
// header that lacks one.
nlohmann::json headerJson(const Header& h) {
    nlohmann::json start = nlohmann::json::array();
    for (const StartValue& v : h.start) {
        // The kind is not stored by itself. Which of "int", "float" or "text" is present tells
        // headerFrom what to restore.
        nlohmann::json e = {{"key", v.key}};
        if (v.kind == StartValue::Kind::Int)
            e["int"] = v.i;
        else if (v.kind == StartValue::Kind::Float)
            e["float"] = v.f;
        else
            e["text"] = v.text;
        start.push_back(e);
    }
    nlohmann::json cars = nlohmann::json::array();
    for (std::size_t i = 0; i < h.cars.size(); ++i) {
        nlohmann::json c = {{"path", h.cars[i]}};
        if (i < h.finalPoses.size()) c.update(poseJson(h.finalPoses[i]));
        cars.push_back(c);
    }
    // The format version is left out here; it stands in binary ahead of the header, so it can be
    // judged before any JSON is read.
    return {{"level", h.level},
            {"mode", h.mode},
            {"number", h.number},
            {"levelFile", h.levelFile},
            {"levelHash", h.levelHash},
            {"vehicle",
             {{"index", h.vehicle},
              {"name", h.vehicleName},
              {"paint", h.paint},
              {"tyres", h.tyres},
              {"spoiler", h.spoiler},
              {"decal", h.decal}}},
            {"start", start},
            {"stepRemainder", h.stepRemainder},
            {"end", {{"outcome", outcomeName(h.outcome)}, {"seconds", h.seconds}, {"coins", h.coins}, {"cars", cars}}}};
}

// Fills `h` as it goes, so on failure it is left partly filled. decode passes the header of its
// local Replay, which it then drops.
bool headerFrom(const nlohmann::json& j, Header& h, std::string& error) {
    try {
        h.level = j.at("level").get<std::string>();
        h.mode = j.at("mode").get<int>();
        h.number = j.at("number").get<int>();
        h.levelFile = j.at("levelFile").get<std::string>();
        h.levelHash = j.at("levelHash").get<std::string>();
        const auto& v = j.at("vehicle");
        h.vehicle = v.at("index").get<int>();
        h.vehicleName = v.at("name").get<std::string>();
        h.paint = v.at("paint").get<int>();
        h.tyres = v.at("tyres").get<int>();
        h.spoiler = v.at("spoiler").get<int>();
        h.decal = v.at("decal").get<int>();
        h.start.clear();
        for (const auto& e : j.at("start")) {
            StartValue s;
            s.key = e.at("key").get<std::string>();
            if (e.contains("int")) {
                s.kind = StartValue::Kind::Int;
                s.i = e.at("int").get<int>();
            } else if (e.contains("float")) {
                s.kind = StartValue::Kind::Float;
                s.f = e.at("float").get<float>();
            } else {
                s.kind = StartValue::Kind::Text;
                s.text = e.at("text").get<std::string>();
            }
            h.start.push_back(std::move(s));
        }
        h.stepRemainder = j.at("stepRemainder").get<double>();
        // The range is half open: 0 passes, 1 does not.
        if (!(h.stepRemainder >= 0 && h.stepRemainder < 1)) {
            error = "its header is not a replay's: stepRemainder is out of range";
            return false;
        }
        const auto& end = j.at("end");
        // Compared against outcomeName, so that function holds the one spelling used for both
        // writing and reading.
        const std::string outcome = end.at("outcome").get<std::string>();
        if (outcome == outcomeName(Outcome::Completed))
            h.outcome = Outcome::Completed;
        else if (outcome == outcomeName(Outcome::Failed))
            h.outcome = Outcome::Failed;
        else if (outcome == outcomeName(Outcome::Quit))
            h.outcome = Outcome::Quit;
        else {
            error = "its outcome \"" + outcome + "\" is none of completed, failed, quit";
            return false;
        }
        h.seconds = end.at("seconds").get<double>();
        h.coins = end.at("coins").get<int>();
        h.cars.clear();
        h.finalPoses.clear();
        for (const auto& c : end.at("cars")) {
            // Paths and poses are added in pairs, so after reading both lists have the same length
            // and index i means the same car in each.
            h.cars.push_back(c.at("path").get<std::string>());
            h.finalPoses.push_back(poseFrom(c));
        }
    } catch (const nlohmann::json::exception& e) {
        // This is the base class of the library's errors, so a missing key and a wrong type both
        // end here as a message.
        error = std::string("its header is not a replay's: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace

std::uint32_t checksum(std::string_view bytes) { return crcOf(bytes); }

// Quit leaves the switch for the last return, so a value outside the enumerators also reads as
// "quit".
std::string_view outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Completed:
            return "completed";
        case Outcome::Failed:
            return "failed";
        case Outcome::Quit:
            break;
    }
    return "quit";
}

std::string encode(const Replay& r) {
    Writer w;
    w.out.append(kMagic, 4);
    // The version written is the one this code produces, not the one held in r.header.version.
    w.u32(kFormatVersion);
    w.text(headerJson(r.header).dump());
    w.varint(r.frames.size());
    w.runs(r.frames.size(), [&](std::size_t i) { return std::bit_cast<std::uint32_t>(r.frames[i]); });
    // One step count serves the four input columns that follow.
    w.varint(r.steps.size());
    // Column by column: the throttle sits still for seconds while the steering moves.
    w.runs(r.steps.size(), [&](std::size_t i) { return std::bit_cast<std::uint32_t>(r.steps[i].throttle); });
    w.runs(r.steps.size(), [&](std::size_t i) { return std::bit_cast<std::uint32_t>(r.steps[i].brake); });
    w.runs(r.steps.size(), [&](std::size_t i) { return std::bit_cast<std::uint32_t>(r.steps[i].steer); });
    w.runs(r.steps.size(), [&](std::size_t i) { return r.steps[i].handbrake ? 1u : 0u; });
    w.varint(r.presses.size());
    std::uint32_t frame = 0;
    for (const Press& p : r.presses) {
        // Frames are stored as the distance from the previous press: 10, 10, 25 becomes 10, 0, 15.
        // The presses must therefore be in frame order; an earlier frame would wrap to a huge
        // distance, which decode refuses.
        w.varint(p.frame - frame);
        frame = p.frame;
        w.text(p.path);
    }
    // The sampling interval and the car count are stored as cross-checks: decode refuses a file
    // where either differs from what it expects.
    w.varint(kPathEvery);
    w.varint(r.header.cars.size());
    w.varint(r.path.size());
    // Each sample takes the same space: a short one is filled up with zeros and a longer one is
    // cut. decode depends on this to work out the section's size.
    for (const auto& sample : r.path)
        for (std::size_t i = 0; i < r.header.cars.size() * kPathFloats; ++i)
            w.f32(i < sample.size() ? sample[i] : 0.0f);
    // Covers everything before it, magic and version included, so it has to be appended last.
    w.u32(crcOf(w.out));
    return w.out;
}

// On failure `error` is set and `out` keeps its old content.
bool decode(std::string_view bytes, Replay& out, std::string& error) {
    Reader in(bytes);
    // Eight bytes cover the magic and the version, which is why the result of the version read
    // below needs no check.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "it is not a replay file";
        return false;
    }
    in.at = 4;
    std::uint32_t version = 0;
    in.u32(version);
    // Judged before the checksum and the header, so a file in a newer format is reported as such
    // even if its later layout differs.
    if (version > kFormatVersion) {
        error = "it was written in replay format " + std::to_string(version) +
                " by a later version of the game (this one reads up to " + std::to_string(kFormatVersion) + ")";
        return false;
    }
    if (version == 0) {
        error = "its format version is 0, which no game writes";
        return false;
    }
    std::uint32_t stored = 0;
    // Magic, version and checksum take four bytes each. In anything shorter the last four bytes
    // would overlap the version.
    if (bytes.size() < 12) {
        error = "it is truncated (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    Reader tail(bytes.substr(bytes.size() - 4));
    tail.u32(stored);
    if (crcOf(bytes.substr(0, bytes.size() - 4)) != stored) {
        error = "it is truncated or damaged (its checksum does not match)";
        return false;
    }
    // Takes the checksum off the end, so the sections cannot read into it and the path section can
    // be measured against exactly what is left. The position stays just after the version.
    in.bytes = bytes.substr(0, bytes.size() - 4);
    auto broken = [&error](const char* what) {
        error = std::string("its ") + what + " cannot be read";
        return false;
    };
    Replay r;
    r.header.version = version;
    std::string headerText;
    if (!in.text(headerText)) return broken("header");
    // With exceptions switched off, bad text yields a discarded value, which is no object either,
    // so the one test below covers both cases.
    nlohmann::json j = nlohmann::json::parse(headerText, nullptr, false);
    if (!j.is_object()) return broken("header");
    if (!headerFrom(j, r.header, error)) return false;
    std::uint64_t n = 0;
    std::vector<std::uint32_t> column;
    if (!in.count(n) || !in.runs(n, column)) return broken("frames");
    // What the game can have recorded: a frame of 0 to a second of real time (the runtime takes at most a third).
    for (std::uint32_t v : column) {
        const float f = std::bit_cast<float>(v);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well.
        if (!(f >= 0 && f <= 1)) return broken("frames");
        r.frames.push_back(f);
    }
    if (!in.count(n)) return broken("steps");
    r.steps.resize(n);
    // The order must match the order in which encode writes these columns, as the file does not
    // label them.
    float DriverInput::*fields[] = {&DriverInput::throttle, &DriverInput::brake, &DriverInput::steer};
    // Inputs within their ranges (throttle and brake 0..1, steering -1..1): anything else drives no car.
    for (auto field : fields) {
        if (!in.runs(n, column)) return broken("steps");
        const float low = field == &DriverInput::steer ? -1.0f : 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const float v = std::bit_cast<float>(column[i]);
            if (!(v >= low && v <= 1)) return broken("steps");
            r.steps[i].*field = v;
        }
    }
    if (!in.runs(n, column)) return broken("steps");
    for (std::size_t i = 0; i < n; ++i) r.steps[i].handbrake = column[i] != 0;
    if (!in.count(n)) return broken("presses");
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint64_t delta = 0;
        Press p;
        if (!in.varint(delta) || !in.text(p.path)) return broken("presses");
        frame += delta;
        // A press may carry the frame count itself, after the last frame: with 100 frames, 100
        // passes and 101 does not. This limit also makes the cast to 32 bits lossless.
        if (frame > r.frames.size()) return broken("presses");
        p.frame = static_cast<std::uint32_t>(frame);
        r.presses.push_back(std::move(p));
    }
    std::uint64_t every = 0, cars = 0, samples = 0;
    // The samples must fill the remaining bytes exactly, four bytes per float, so both a short
    // section and leftover bytes are refused.
    if (!in.varint(every) || every != kPathEvery || !in.varint(cars) || cars != r.header.cars.size() ||
        !in.count(samples) || samples * cars * kPathFloats * 4 != in.bytes.size() - in.at)
        return broken("path");
    r.path.assign(samples, std::vector<float>(cars * kPathFloats));
    for (auto& sample : r.path)
        for (float& v : sample) {
            std::uint32_t bits = 0;
            // The size was settled above, so this read cannot run out and its result is not
            // checked.
            in.u32(bits);
            v = std::bit_cast<float>(bits);
        }
    out = std::move(r);
    return true;
}

bool readFile(const std::string& path, Replay& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream bytes;
    bytes << f.rdbuf();
    // The messages from decode start with "it" or "its", so they read on after the path.
    if (!decode(bytes.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Writes to a neighbouring ".part" file and renames it over the target once complete, so a failed
// write leaves an earlier replay at that path as it was.
bool writeFile(const std::string& path, const Replay& r, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // The error code is not looked at here: if the folder could not be made, opening the file
    // fails and is reported below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string temp = path + ".part";
    {
        // The enclosing block closes the stream before the rename, which Windows can refuse while
        // a file is open.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = encode(r);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk, for example, shows in the stream's
        // state before the test.
        f.flush();
        if (!f) {
            error = path + ": cannot be written";
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The message is built before the clean-up, because remove reuses `ec` and would overwrite
        // the reason.
        error = path + ": cannot be written (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace replay
