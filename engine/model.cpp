// The glTF reader. A model file is untrusted input (any replaced or modded
// .glb reaches here), so the file's layout and JSON are checked first against
// the bytes that exist and the caps of ModelLimits; only then does tinygltf
// parse it, and this turns its accessors into flat vertex and index arrays,
// checking every range against its buffer again, so a broken file is refused
// with a reason instead of read past its end.
#include "engine/model.h"

#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_JSON
// Images stay encoded here (see ModelImage); the window decodes them with
// the one PNG decoder the game already has.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>

namespace engine {
namespace {

namespace fs = std::filesystem;
namespace gltf = tinygltf;

// Rounds down to whole MiB: 1572864 bytes is written as "1 MiB".
std::string mib(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The size a PNG declares in its header, read before anything decodes it; 0 x 0
// for anything that is not a PNG.
void pngSize(const unsigned char* bytes, std::size_t size, std::uint32_t& w, std::uint32_t& h) {
    // Cleared before any test, so a refused header leaves 0 x 0 and not what the caller had there.
    w = h = 0;
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and 4 each for width
    // and height. The length test comes first, so neither memcmp nor the reads below go past a
    // short input.
    if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return;
    auto be = [](const unsigned char* p) {
        // PNG stores its numbers with the highest byte first: 00 00 04 00 is 1024. Each byte is
        // widened before the shift, so a high bit does not land in a sign.
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    w = be(bytes + 16);
    h = be(bytes + 20);
}

// What the image loader found over a cap: tinygltf's own error would bury it.
struct ImageBudget {
    const ModelLimits* limits;
    std::uint64_t textureBytes = 0;
    std::string problem;
};

// Keeps the image bytes as they are (decoding happens where it is drawn),
// with the size its header declares counted against the caps.
bool keepEncoded(gltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    // `user` is the ImageBudget that parse hands to SetImageLoader. One budget serves all images
    // of a load, so textureBytes is a running total over the model.
    auto& budget = *static_cast<ImageBudget*>(user);
    std::uint32_t w = 0, h = 0;
    // Anything but a PNG comes back as 0 x 0: it passes the side test, adds nothing to the total
    // and keeps a width and height of 0 in the model.
    pngSize(bytes, static_cast<std::size_t>(std::max(size, 0)), w, h);
    const auto side = static_cast<std::uint32_t>(budget.limits->imageSide);
    if (w > side || h > side) {
        budget.problem = "image " + std::to_string(index) + " declares " + std::to_string(w) + " x " +
                         std::to_string(h) + " pixels, more than the " + std::to_string(side) +
                         " a side an image may have";
    } else {
        // Counted as four bytes a pixel, the decoded size and not the size in the file: 1024 x
        // 1024 adds 4 MiB. The product is taken in 64 bits, after the side test has bounded both
        // factors.
        budget.textureBytes += std::uint64_t(w) * h * 4;
        if (budget.textureBytes > budget.limits->textureBytes)
            budget.problem = "its images take more than the " + mib(budget.limits->textureBytes) +
                             " of texture memory a model may have";
    }
    // The reason goes to both places: `err` for tinygltf, and the budget for parse, which looks
    // there first. Returning false makes the load fail.
    if (!budget.problem.empty()) {
        if (err) *err += budget.problem + "\n";
        return false;
    }
    // Marks the bytes as still encoded. convert copies bytes and size only from images with this
    // flag set.
    image->as_is = true;
    image->width = static_cast<int>(w);
    image->height = static_cast<int>(h);
    image->image.assign(bytes, bytes + size);
    return true;
}

// File access for a .gltf's external buffers and images: only inside the
// model's own folder, and no shell-style expansion of the names.
struct Folder {
    fs::path root;
    std::uint64_t maxBytes;
};
bool inside(const fs::path& root, const std::string& file) {
    // An empty root, as for a model read from memory, admits no file at all.
    if (root.empty()) return false;
    std::error_code ec;
    // Resolves links and ".." before the comparison, so a link in the folder that leads elsewhere
    // is judged by where it leads. weakly_canonical also accepts a path whose last parts do not
    // exist.
    fs::path full = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto rel = full.lexically_relative(root);
    // Under the root /m/car, /m/car/tex/a.png becomes tex/a.png and is accepted, while
    // /m/bus/b.bin becomes ../bus/b.bin and is refused by its first part. An empty result means
    // that no relative path exists, for instance on another drive.
    return !rel.empty() && *rel.begin() != "..";
}
// Existence is answered plainly, so that a file outside is refused by name when read.
bool fileExists(const std::string& file, void*) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}
// tinygltf asks for a name to be expanded before it opens the file; giving it back unchanged means
// that "~" or "$HOME" in a model is just part of a file name.
std::string expandNothing(const std::string& file, void*) { return file; }
bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    // `user` is the Folder in parse. The place is tested before the size, so a file outside the
    // folder is neither measured nor opened.
    if (!inside(static_cast<Folder*>(user)->root, file)) {
        if (err) *err += "'" + file + "' lies outside the model's folder\n";
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // Refused by its size on disk, before memory is taken for the content. When the size cannot be
    // found, ec stays set and the test after opening reports the file as unreadable.
    if (!ec && size > static_cast<Folder*>(user)->maxBytes) {
        if (err)
            *err +=
                "'" + file + "' is larger than the " + mib(static_cast<Folder*>(user)->maxBytes) + " a file may be\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        if (err) *err += "cannot read '" + file + "'\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Tested again on what was really read, since the file can grow between the size query and the
    // end of the read.
    if (out->size() <= static_cast<Folder*>(user)->maxBytes) return true;
    if (err) *err += "'" + file + "' grew past the " + mib(static_cast<Folder*>(user)->maxBytes) + " a file may be\n";
    return false;
}
bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}

// Makes one line of a message of several: line ends and blanks at the end are cut first, so
// "a\nb\n" becomes "a;b" with no trailing separator.
std::string firstLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ';';
    return s;
}

// One accessor's elements as floats (normalized integers scaled to 0..1),
// with every byte it reads inside its buffer.
class AccessorReader {
public:
    // Each early return leaves ok_ false and a reason in `error`; ok_ is set only after the last
    // range test. Callers must test ok() before at() or index(), as base_ may still be null. The
    // reader points into the model's buffers, so it must not outlive them.
    AccessorReader(const gltf::Model& m, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return;
        }
        const gltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
        // A sparse accessor replaces some elements with values stored elsewhere, which the plain
        // base and stride arithmetic of at() cannot follow.
        if (a.sparse.isSparse) {
            error = "accessor " + std::to_string(index) + " is sparse, which is not supported";
            return;
        }
        components_ = gltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        componentSize_ = gltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (components_ <= 0 || componentSize_ <= 0) {
            error = "accessor " + std::to_string(index) + " has an unknown type";
            return;
        }
        count_ = a.count;
        type_ = a.componentType;
        normalized_ = a.normalized;
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
            error = "accessor " + std::to_string(index) + " has no buffer view";
            return;
        }
        const gltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
            error = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
            return;
        }
        const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
        const std::size_t element = static_cast<std::size_t>(components_) * static_cast<std::size_t>(componentSize_);
        // A byteStride of 0 means tightly packed, so the step is the element itself: 12 bytes for
        // a VEC3 of floats.
        stride_ = v.byteStride ? v.byteStride : element;
        // Every sum and product checked: a count near 2^64 must not wrap into a small size.
        std::size_t need = 0;
        // The last element needs its own bytes but no gap behind it: 3 elements of 12 bytes at
        // stride 32 need 32 * 2 + 12 = 76 bytes, not 96. With a count of 0 the sum is skipped, so
        // count_ - 1 does not wrap and nothing is needed.
        const bool wraps = count_ && (__builtin_mul_overflow(stride_, count_ - 1, &need) ||
                                      __builtin_add_overflow(need, element, &need));
        // The order matters: each offset is compared with its limit before it is subtracted from
        // it, so no difference can wrap. The view is held against the real buffer first, then the
        // accessor against the view. A stride shorter than an element is refused too.
        if (wraps || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
            a.byteOffset > v.byteLength || need > v.byteLength - a.byteOffset || stride_ < element) {
            error = "accessor " + std::to_string(index) + " reaches past the end of its buffer";
            return;
        }
        base_ = data.data() + v.byteOffset + a.byteOffset;
        ok_ = true;
    }
    bool ok() const { return ok_; }
    std::size_t count() const { return count_; }
    int components() const { return components_; }
    // Names just the types index() can read; for any other type index() gives 0, so readPrimitive
    // asks this first.
    bool isIndexType() const {
        return type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
               type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }

    // Neither `i` nor `c` is tested here: the caller keeps i below count() and c below
    // components(), the range the constructor has checked.
    float at(std::size_t i, int c) const {
        const unsigned char* p = base_ + stride_ * i + static_cast<std::size_t>(c * componentSize_);
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied and not read through a cast pointer, because offset and stride come from
                // the file and need not be aligned for the type.
                std::memcpy(&f, p, 4);
                // Infinities and NaN become 0 here, so the bounds and normal lengths computed from
                // these values do not start from them.
                return std::isfinite(f) ? f : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized_ ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<signed char>(*p);
                // The signed range has one more value below zero than above: -128 / 127 is about
                // -1.008, and the clamp brings it back to -1.
                return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? std::max(v / 32767.0f, -1.0f) : v;
            }
            default:
                // Reached by the component types not listed above, such as 32-bit unsigned
                // integers, which index() reads.
                return 0;
        }
    }
    // Gives the integer exactly. Going through at() would lose large indices, as a float holds
    // whole numbers exactly only up to 2^24.
    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = base_ + stride_ * i;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return 0;
        }
    }

private:
    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0, stride_ = 0;
    int components_ = 0, componentSize_ = 0, type_ = 0;
    bool normalized_ = false, ok_ = false;
};

// ------------------------------------------------------------ the file checked before tinygltf reads it
//
// tinygltf trusts the offsets a file gives (an image's buffer view is read
// wherever it points) and recurses into nested values, so every reference
// is checked here against the bytes that exist, with sums and products that
// cannot wrap, and the nesting is measured without recursing.

using Json = nlohmann::json;

// The deepest nesting of arrays and objects in JSON text, read in one pass.
int nesting(std::string_view text, int stopAbove) {
    // `quoted` keeps brackets inside strings from counting, and `escaped` keeps \" from ending a
    // string: {"a":"[[\"["} has a depth of 1.
    int depth = 0, deepest = 0;
    bool quoted = false, escaped = false;
    for (char c : text) {
        if (quoted) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first level past the cap, so the result is then stopAbove + 1 and not
            // the true depth: "[[[[" with a cap of 2 gives 3. The caller needs only to know that
            // the cap was passed.
            if (deepest > stopAbove) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

class DocumentCheck {
public:
    // Keeps references to the document and the limits, so both must outlive the check. run()
    // appends to the tables of this object and is meant to be called once for each one.
    DocumentCheck(const Json& doc, const ModelLimits& limits, bool binary, std::uint64_t binBytes)
        : doc_(doc), limits_(limits), binary_(binary), binBytes_(binBytes) {}

    // The first problem found, or empty.
    std::string run() {
        if (!doc_.is_object()) return {};  // tinygltf says what is wrong with it
        if (count("nodes") > limits_.nodes)
            return "it has " + std::to_string(count("nodes")) + " nodes, more than the " +
                   std::to_string(limits_.nodes) + " a model may have";
        if (count("images") > limits_.images)
            return "it has " + std::to_string(count("images")) + " images, more than the " +
                   std::to_string(limits_.images) + " a model may have";
        // Buffers, views and accessors are checked in this order because each step is tested
        // against the table the step before has filled. Each table gets one entry per item, so a
        // position in it is the index the file uses.
        for (std::size_t i = 0; i < count("buffers"); ++i) {
            const Json& b = item("buffers", i);
            std::uint64_t length = 0;
            if (!whole(b, "byteLength", length, 0, "buffer", i)) return problem_;
            // In a .glb, a buffer without a uri is the binary chunk, so its declared length is
            // held against the bytes that chunk has. With no second chunk binBytes_ is 0, and any
            // such buffer longer than 0 is refused.
            if (binary_ && !b.contains("uri") && length > binBytes_)
                return "buffer " + std::to_string(i) + " is longer than the file's binary chunk";
            if (length > limits_.fileBytes)
                return "buffer " + std::to_string(i) + " is larger than the " + mib(limits_.fileBytes) +
                       " a file may be";
            buffers_.push_back(length);
        }
        for (std::size_t i = 0; i < count("bufferViews"); ++i) {
            const Json& v = item("bufferViews", i);
            std::uint64_t buffer = 0, offset = 0, length = 0, stride = 0;
            if (!whole(v, "buffer", buffer, 0, "buffer view", i) ||
                !whole(v, "byteOffset", offset, 0, "buffer view", i) ||
                !whole(v, "byteLength", length, 0, "buffer view", i) ||
                !whole(v, "byteStride", stride, 0, "buffer view", i))
                return problem_;
            if (buffer >= buffers_.size())
                return "buffer view " + std::to_string(i) + " names buffer " + std::to_string(buffer) +
                       ", which does not exist";
            // Offset first, then length against what is left: in a buffer of 100 bytes, offset 90
            // with length 20 is refused because 20 > 10. Adding the two instead could wrap for
            // huge values.
            if (offset > buffers_[buffer] || length > buffers_[buffer] - offset)
                return "buffer view " + std::to_string(i) + " reaches past the end of buffer " + std::to_string(buffer);
            views_.push_back({length, stride});
        }
        for (std::size_t i = 0; i < count("accessors"); ++i) {
            const Json& a = item("accessors", i);
            std::uint64_t view = 0, offset = 0, n = 0, componentType = 0;
            // A missing bufferView is read as UINT64_MAX, since 0 is a valid index and could not
            // stand for "none".
            if (!whole(a, "bufferView", view, UINT64_MAX, "accessor", i) ||
                !whole(a, "byteOffset", offset, 0, "accessor", i) || !whole(a, "count", n, 0, "accessor", i) ||
                !whole(a, "componentType", componentType, 0, "accessor", i))
                return problem_;
            // Stored before the loop can move on to the next accessor, so that counts_ stays in
            // step with the accessor indices accessorCount looks up.
            counts_.push_back(n);
            // Without a view or without elements there is no range to test; leaving here also
            // keeps n - 1 below from wrapping at n == 0.
            if (view == UINT64_MAX || n == 0) continue;
            if (view >= views_.size())
                return "accessor " + std::to_string(i) + " names buffer view " + std::to_string(view) +
                       ", which does not exist";
            const auto type = a.find("type");
            const int components = type != a.end() && type->is_string()
                                       ? gltf::GetNumComponentsInType(typeCode(type->get<std::string>()))
                                       : -1;
            const int size = gltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(componentType));
            if (components <= 0 || size <= 0) continue;  // refused by name when read
            const std::uint64_t element = std::uint64_t(components) * std::uint64_t(size);
            const std::uint64_t stride = views_[view].stride ? views_[view].stride : element;
            std::uint64_t need = 0;
            // The same sum as in AccessorReader, here against the lengths the JSON declares. The
            // bytes themselves are known only after loading, when AccessorReader measures again.
            if (__builtin_mul_overflow(stride, n - 1, &need) || __builtin_add_overflow(need, element, &need) ||
                offset > views_[view].length || need > views_[view].length - offset)
                return "accessor " + std::to_string(i) + " (" + std::to_string(n) +
                       " elements) reaches past the end of its buffer view " + std::to_string(view);
        }
        for (std::size_t i = 0; i < count("images"); ++i) {
            std::uint64_t view = 0;
            // An image given by a uri has no bufferView and keeps the fallback, which skips the
            // range test below.
            if (!whole(item("images", i), "bufferView", view, UINT64_MAX, "image", i)) return problem_;
            if (view != UINT64_MAX && view >= views_.size())
                return "image " + std::to_string(i) + " names buffer view " + std::to_string(view) +
                       ", which does not exist";
        }
        // What the window would upload: every primitive's own vertices and indices.
        std::uint64_t vertices = 0, indices = 0;
        // Counted by use and not by accessor: ten primitives that share one accessor of 1000
        // vertices count as 10000, because convert gives each of them its own copy.
        for (std::size_t m = 0; m < count("meshes"); ++m) {
            const auto prims = item("meshes", m).find("primitives");
            if (prims == item("meshes", m).end() || !prims->is_array()) continue;
            for (const Json& p : *prims) {
                if (!p.is_object()) continue;
                // A missing or malformed POSITION becomes a null value here, for which
                // accessorCount gives 0. The primitive is not refused at this point; readPrimitive
                // names the problem.
                const std::uint64_t n = accessorCount(p.contains("attributes") && p["attributes"].is_object()
                                                          ? p["attributes"].value("POSITION", Json())
                                                          : Json());
                vertices = saturatingAdd(vertices, n);
                // A primitive without indices counts one for each vertex, matching the 0, 1, 2...
                // order that readPrimitive makes for it.
                indices = saturatingAdd(indices, p.contains("indices") ? accessorCount(p["indices"]) : n);
            }
        }
        if (vertices > limits_.vertices)
            return "its primitives hold " + std::to_string(vertices) + " vertices, more than the " +
                   std::to_string(limits_.vertices) + " a model may have";
        if (indices > limits_.indices)
            return "its primitives hold " + std::to_string(indices) + " indices, more than the " +
                   std::to_string(limits_.indices) + " a model may have";
        return {};
    }

private:
    struct View {
        std::uint64_t length, stride;
    };
    // Gives 0 for a key that is missing or not an array, so the loops in run() pass over it. A
    // null or numeric "nodes" is left for tinygltf to judge.
    std::size_t count(const char* key) const {
        const auto it = doc_.find(key);
        return it != doc_.end() && it->is_array() ? it->size() : 0;
    }
    // The caller keeps `i` below count(key), since the const operator[] of nlohmann does not test
    // it. An element that is no object is read as an empty one, so its fields take their
    // fallbacks; the empty object is static because a reference to it is returned.
    const Json& item(const char* key, std::size_t i) const {
        static const Json kEmpty = Json::object();
        const Json& v = doc_[key][i];
        return v.is_object() ? v : kEmpty;
    }
    // A whole number of at least 0 at `key`, `fallback` when there is none.
    bool whole(const Json& o, const char* key, std::uint64_t& out, std::uint64_t fallback, const char* what,
               std::size_t index) {
        // False means problem_ holds the message. An absent key is not a failure: `out` then has
        // the fallback.
        const auto it = o.find(key);
        out = fallback;
        if (it == o.end()) return true;
        if (it->is_number_unsigned()) {
            out = it->get<std::uint64_t>();
            return true;
        }
        // nlohmann keeps a number written with a minus sign as signed, so of the parsed values -0
        // is accepted here and -1 falls through to the message. So does 2.0, which is stored as a
        // floating-point number.
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
            out = static_cast<std::uint64_t>(it->get<std::int64_t>());
            return true;
        }
        problem_ =
            std::string(what) + " " + std::to_string(index) + ": \"" + key + "\" is not a whole number of 0 or more";
        return false;
    }
    std::uint64_t accessorCount(const Json& index) const {
        // An index that is negative, not a number or past the end adds 0 to the totals and is not
        // followed.
        if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= counts_.size()) return 0;
        return counts_[index.get<std::size_t>()];
    }
    static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
        std::uint64_t s = 0;
        // Sticks at the largest value on overflow, so a total that would wrap to a small number
        // still exceeds the cap.
        return __builtin_add_overflow(a, b, &s) ? UINT64_MAX : s;
    }
    static std::uint32_t typeCode(const std::string& t) {
        static const std::pair<const char*, std::uint32_t> kTypes[] = {
            {"SCALAR", TINYGLTF_TYPE_SCALAR}, {"VEC2", TINYGLTF_TYPE_VEC2}, {"VEC3", TINYGLTF_TYPE_VEC3},
            {"VEC4", TINYGLTF_TYPE_VEC4},     {"MAT2", TINYGLTF_TYPE_MAT2}, {"MAT3", TINYGLTF_TYPE_MAT3},
            {"MAT4", TINYGLTF_TYPE_MAT4}};
        for (const auto& [name, code] : kTypes)
            if (t == name) return code;
        // 0 is no type tinygltf knows, so it yields no valid component count and run() passes over
        // the accessor.
        return 0;
    }

    const Json& doc_;
    const ModelLimits& limits_;
    bool binary_;
    std::uint64_t binBytes_;
    std::vector<std::uint64_t> buffers_, counts_;
    std::vector<View> views_;
    std::string problem_;
};

// The caller makes sure that four bytes exist from `at` on. The copy also spares any demand on
// alignment, as `at` depends on a length from the file.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The file's layout (a .glb's chunks inside the file) and its JSON checked; the first problem, or empty.
std::string checkFile(const std::string& bytes, bool binary, const ModelLimits& limits) {
    std::string_view text(bytes);
    std::uint64_t binBytes = 0;
    if (binary) {
        const std::string unreadable = "not a readable glTF 2.0 file: ";
        // 20 bytes are the 12 of the file header plus the 8 that open the first chunk: the total
        // length is at 8, the first chunk's length at 12 and its type at 16.
        if (bytes.size() < 20) return unreadable + "it is cut short before its first chunk";
        const std::uint64_t total = le32(bytes, 8), jsonBytes = le32(bytes, 12);
        if (total > bytes.size())
            return unreadable + "it is cut short: " + std::to_string(bytes.size()) + " of the " +
                   std::to_string(total) + " bytes its header gives";
        if (bytes.compare(16, 4, "JSON") != 0 || jsonBytes > total - 20)
            return unreadable + "its first chunk is not JSON that fits in the file";
        text = text.substr(20, jsonBytes);
        // With a total of 100 and 40 bytes of JSON, the text is bytes 20 to 59 and the second
        // chunk opens at 60. Its own 8 bytes leave at most 100 - 60 - 8 = 32 for the data.
        const std::uint64_t binAt = 20 + jsonBytes;
        if (binAt + 8 <= total) {
            binBytes = le32(bytes, binAt);
            if (binBytes > total - binAt - 8) return unreadable + "its second chunk reaches past the file's end";
        }
    }
    // Measured on the plain text before any parser builds a tree from it.
    if (const int depth = nesting(text, limits.jsonDepth); depth > limits.jsonDepth)
        return "its JSON nests values more than " + std::to_string(limits.jsonDepth) + " deep";
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // the next line tests.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return {};  // tinygltf says where it breaks
    return DocumentCheck(doc, limits, binary, binBytes).run();
}

// Mirroring X is conjugating by diag(-1, 1, 1): every entry with exactly one
// of its row and column on the X axis changes sign.
void mirrorX(float m[16]) {
    // The matrix is stored column by column, so m[c * 4 + r] is row r of column c. m[0] lies on X
    // both ways and keeps its sign; m[12], the X of the translation, changes it. Applying this
    // twice gives the first matrix back. It has to go with the negated X in readPrimitive, or
    // nodes and vertices would disagree.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if ((c == 0) != (r == 0)) m[c * 4 + r] = -m[c * 4 + r];
}

void localMatrix(const gltf::Node& n, float out[16]) {
    // A full matrix wins over translation, rotation and scale; the parts are read only when there
    // are not exactly 16 values.
    if (n.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    } else {
        // A part that is missing or has the wrong number of values stays at its neutral value: no
        // translation, scale 1, no rotation.
        double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
        if (n.translation.size() == 3)
            for (int i = 0; i < 3; ++i) t[i] = n.translation[static_cast<std::size_t>(i)];
        if (n.scale.size() == 3)
            for (int i = 0; i < 3; ++i) s[i] = n.scale[static_cast<std::size_t>(i)];
        if (n.rotation.size() == 4) {
            double len = 0;
            for (int i = 0; i < 4; ++i)
                len += n.rotation[static_cast<std::size_t>(i)] * n.rotation[static_cast<std::size_t>(i)];
            len = std::sqrt(len);
            // A quaternion has to have length 1 for the formula below: {0, 0, 0, 2} becomes {0, 0,
            // 0, 1}. One close to zero has no direction to keep, so it is left as no rotation and
            // not divided by almost nothing.
            if (len > 1e-9)
                for (int i = 0; i < 4; ++i) q[i] = n.rotation[static_cast<std::size_t>(i)] / len;
        }
        const double x = q[0], y = q[1], z = q[2], w = q[3];
        // Laid out by columns like the result: the first three entries are where the X axis goes.
        const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
        // Scaling a whole column applies the scale before the rotation; the translation, written
        // apart below, is applied last.
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) out[c * 4 + row] = static_cast<float>(r[c * 3 + row] * s[c]);
        out[3] = out[7] = out[11] = 0;
        out[12] = static_cast<float>(t[0]), out[13] = static_cast<float>(t[1]), out[14] = static_cast<float>(t[2]);
        out[15] = 1;
    }
    // Replaces each bad entry by that of the identity matrix. The diagonal of a 4 x 4 matrix sits
    // at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(out[i])) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // Done last, so that matrices given whole and those built from parts are both mirrored, once
    // each.
    mirrorX(out);
}

// Fills `out` in the order vertices, optional attributes, triangles, bounds. False leaves a reason
// in `error` and `out` partly filled, so the caller must drop it then. Success with no indices is
// possible, for points and lines or too few corners.
bool readPrimitive(const gltf::Model& m, const gltf::Primitive& p, ModelPrimitive& out, std::string& error) {
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int pos = attr("POSITION");
    if (pos < 0) {
        error = "a primitive has no POSITION";
        return false;
    }
    AccessorReader positions(m, pos, error);
    if (!positions.ok()) return false;
    if (positions.components() != 3) {
        error = "POSITION is not a VEC3";
        return false;
    }
    const std::size_t n = positions.count();
    // What a vertex has when the file gives no more than a position: a normal pointing up, texture
    // coordinates 0, 0 and opaque white. Later loops overwrite only the attributes that are
    // present.
    out.vertices.assign(n, ModelVertex{{0, 0, 0}, {0, 1, 0}, {0, 0}, {1, 1, 1, 1}});
    // X is negated for each position, the vertex half of the mirroring that mirrorX does for the
    // nodes.
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out.vertices[i].position[c] = positions.at(i, c) * (c == 0 ? -1.0f : 1.0f);

    struct Optional {
        const char* name;
        int minComponents;
    };
    for (const Optional& o : {Optional{"NORMAL", 3}, Optional{"TEXCOORD_0", 2}, Optional{"COLOR_0", 3}}) {
        const int at = attr(o.name);
        if (at < 0) continue;
        AccessorReader r(m, at, error);
        if (!r.ok()) return false;
        // Equal counts keep the loop below, which runs to n, inside this accessor; the minimum of
        // components does the same for the fixed reads of x, y, z and u, v.
        if (r.count() != n || r.components() < o.minComponents) {
            error = std::string(o.name) + " does not match POSITION";
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            ModelVertex& v = out.vertices[i];
            // The three names differ in their first letter, which is enough to tell them apart.
            if (o.name[0] == 'N') {
                // The normal is mirrored with the positions and brought to length 1. One of nearly
                // no length keeps the upward default, as dividing by it would give useless values.
                float x = -r.at(i, 0), y = r.at(i, 1), z = r.at(i, 2), len = std::sqrt(x * x + y * y + z * z);
                if (len > 1e-6f) v.normal[0] = x / len, v.normal[1] = y / len, v.normal[2] = z / len;
            } else if (o.name[0] == 'T') {
                v.uv[0] = r.at(i, 0), v.uv[1] = r.at(i, 1);
            } else {
                // A colour with three components leaves the fourth at its default of 1, so it is
                // opaque.
                for (int c = 0; c < r.components() && c < 4; ++c) v.color[c] = r.at(i, c);
            }
        }
    }

    std::vector<std::uint32_t> order;
    if (p.indices >= 0) {
        AccessorReader idx(m, p.indices, error);
        if (!idx.ok()) return false;
        // Tested before the loop, because index() would give 0 for any other type and the
        // primitive would collapse onto its first vertex without an error.
        if (!idx.isIndexType() || idx.components() != 1) {
            error = "the indices are not unsigned integers";
            return false;
        }
        order.resize(idx.count());
        for (std::size_t i = 0; i < idx.count(); ++i) {
            order[i] = idx.index(i);
            // After this, whatever the triangles below refer to exists, so users of out.indices
            // can look up vertices without testing again.
            if (order[i] >= n) {
                error = "an index points past the vertices";
                return false;
            }
        }
    } else {
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    }
    // The mirror turns counter-clockwise into clockwise: each triangle is
    // kept with its last two corners swapped, so its front stays its front.
    auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        out.indices.insert(out.indices.end(), {a, c, b});
    };
    switch (p.mode) {
        case TINYGLTF_MODE_TRIANGLES:
            // Writing i + 2 < size, and not i < size - 2, keeps an empty list from wrapping.
            // Corners left over at the end are dropped: 7 indices give 2 triangles.
            for (std::size_t i = 0; i + 2 < order.size(); i += 3) tri(order[i], order[i + 1], order[i + 2]);
            break;
        case TINYGLTF_MODE_TRIANGLE_STRIP:
            // Each corner after the second adds a triangle, and the winding alternates along a
            // strip, so odd ones swap their first two corners. 0 1 2 3 gives (0, 1, 2) and (2, 1,
            // 3), which tri then stores as 0 2 1 and 2 3 1.
            for (std::size_t i = 0; i + 2 < order.size(); ++i)
                i % 2 ? tri(order[i + 1], order[i], order[i + 2]) : tri(order[i], order[i + 1], order[i + 2]);
            break;
        case TINYGLTF_MODE_TRIANGLE_FAN:
            // All triangles share the first corner: 5 corners give (0, 1, 2), (0, 2, 3) and (0, 3,
            // 4).
            for (std::size_t i = 1; i + 1 < order.size(); ++i) tri(order[0], order[i], order[i + 1]);
            break;
        default:
            break;  // points and lines have no surface to draw
    }
    // -1 stands for no material, also when the file names one that does not exist.
    out.material = p.material >= 0 && p.material < static_cast<int>(m.materials.size()) ? p.material : -1;
    out.boundsMin = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()};
    // The box starts inside out, so the first vertex sets both ends. It covers all vertices,
    // including those no triangle uses, in the mirrored space of out.vertices.
    out.boundsMax = {-out.boundsMin.x, -out.boundsMin.y, -out.boundsMin.z};
    for (const ModelVertex& v : out.vertices) {
        out.boundsMin = {std::min(out.boundsMin.x, v.position[0]), std::min(out.boundsMin.y, v.position[1]),
                         std::min(out.boundsMin.z, v.position[2])};
        out.boundsMax = {std::max(out.boundsMax.x, v.position[0]), std::max(out.boundsMax.y, v.position[1]),
                         std::max(out.boundsMax.z, v.position[2])};
    }
    // With no vertex the box would stay inside out with huge numbers, so it becomes a point at 0.
    if (out.vertices.empty()) out.boundsMin = out.boundsMax = {};
    return true;
}

ModelMaterial readMaterial(const gltf::Model& m, const gltf::Material& src) {
    ModelMaterial mat;
    mat.name = src.name;
    const auto& pbr = src.pbrMetallicRoughness;
    // Bounded by both lengths: a factor list that is too short leaves the rest of baseColor at its
    // default.
    for (std::size_t i = 0; i < 4 && i < pbr.baseColorFactor.size(); ++i)
        mat.baseColor[i] = static_cast<float>(pbr.baseColorFactor[i]);
    for (std::size_t i = 0; i < 3 && i < src.emissiveFactor.size(); ++i)
        mat.emissive[i] = static_cast<float>(src.emissiveFactor[i]);
    mat.metallic = static_cast<float>(pbr.metallicFactor);
    mat.roughness = static_cast<float>(pbr.roughnessFactor);
    mat.doubleSided = src.doubleSided;
    mat.blend = src.alphaMode == "BLEND";
    mat.mask = src.alphaMode == "MASK";
    mat.alphaCutoff = static_cast<float>(src.alphaCutoff);
    // Two steps lead to the picture: the material names a texture, and the texture names an image.
    // Each index is tested, and a bad one leaves baseColorImage as it was.
    const int tex = pbr.baseColorTexture.index;
    if (tex >= 0 && tex < static_cast<int>(m.textures.size())) {
        const gltf::Texture& t = m.textures[static_cast<std::size_t>(tex)];
        if (t.source >= 0 && t.source < static_cast<int>(m.images.size())) mat.baseColorImage = t.source;
        if (t.sampler >= 0 && t.sampler < static_cast<int>(m.samplers.size())) {
            // Anything but the three wraps glTF names keeps the default, as the format says.
            auto wrap = [](int w) {
                return w == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE || w == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT
                           ? w
                           : TINYGLTF_TEXTURE_WRAP_REPEAT;
            };
            const gltf::Sampler& s = m.samplers[static_cast<std::size_t>(t.sampler)];
            mat.wrapS = wrap(s.wrapS);
            mat.wrapT = wrap(s.wrapT);
        }
    }
    return mat;
}

// Materials, images, meshes and nodes keep the positions they have in the file, so the indices
// between them carry over unchanged. On failure the result is null with a reason in `error`, and
// the half-built model is freed.
std::shared_ptr<const Model> convert(const gltf::Model& src, const std::string& name, std::string& error) {
    auto model = std::make_shared<Model>();
    model->path = name;
    for (const gltf::Material& m : src.materials) model->materials.push_back(readMaterial(src, m));
    // The first material with this name is taken; later ones of the same name are ignored.
    for (std::size_t i = 0; i < model->materials.size(); ++i)
        if (model->materials[i].name == "Body") {
            model->bodyMaterial_ = static_cast<int>(i);
            break;
        }
    for (const gltf::Image& img : src.images) {
        ModelImage out;
        out.name = img.name;
        out.mimeType = img.mimeType;
        // An image that keepEncoded did not store still gets its entry, without bytes, so that
        // baseColorImage keeps pointing at the right one.
        if (img.as_is) {
            out.encoded = img.image;
            out.width = img.width;
            out.height = img.height;
        }
        model->images.push_back(std::move(out));
    }
    std::map<std::array<int, 7>, std::pair<std::size_t, std::size_t>> decoded;  // accessors: mesh, primitive
    for (std::size_t i = 0; i < src.meshes.size(); ++i) {
        ModelMesh mesh;
        mesh.name = src.meshes[i].name;
        for (const gltf::Primitive& p : src.meshes[i].primitives) {
            ModelPrimitive prim;
            std::string why;
            // Primitives made of the same accessors are decoded once and copied.
            std::array<int, 7> key{-1, -1, -1, -1, p.indices, p.mode, p.material};
            const char* names[] = {"POSITION", "NORMAL", "TEXCOORD_0", "COLOR_0"};
            for (std::size_t k = 0; k < 4; ++k)
                if (auto at = p.attributes.find(names[k]); at != p.attributes.end()) key[k] = at->second;
            if (auto same = decoded.find(key); same != decoded.end()) {
                // The first copy may be in the mesh being built, which is not yet in
                // model->meshes. It is that one when the stored mesh number equals the number of
                // finished meshes.
                const ModelPrimitive& first = model->meshes.size() == same->second.first
                                                  ? mesh.primitives[same->second.second]
                                                  : model->meshes[same->second.first].primitives[same->second.second];
                // `first` can refer into the same vector that grows here; push_back of the
                // standard library copes with an element of its own.
                mesh.primitives.push_back(first);
                continue;
            }
            if (!readPrimitive(src, p, prim, why)) {
                error = "mesh " + (mesh.name.empty() ? std::to_string(i) : "\"" + mesh.name + "\"") + ": " + why;
                return nullptr;
            }
            // A primitive with no triangles is left out, but its mesh is kept, even if empty, so
            // that the mesh indices of the nodes stay right.
            if (!prim.indices.empty()) {
                // Noted before the push, while both sizes are still the positions the mesh and the
                // primitive are about to get.
                decoded.emplace(key, std::make_pair(model->meshes.size(), mesh.primitives.size()));
                mesh.primitives.push_back(std::move(prim));
            }
        }
        model->meshes.push_back(std::move(mesh));
    }
    const int count = static_cast<int>(src.nodes.size());
    // All nodes exist before the loop, because a node writes the parent of children that may come
    // later in the list, and `out` must not move meanwhile.
    model->nodes.resize(src.nodes.size());
    for (int i = 0; i < count; ++i) {
        const gltf::Node& n = src.nodes[static_cast<std::size_t>(i)];
        ModelNode& out = model->nodes[static_cast<std::size_t>(i)];
        out.name = n.name;
        out.mesh = n.mesh >= 0 && n.mesh < static_cast<int>(src.meshes.size()) ? n.mesh : -1;
        localMatrix(n, out.local);
        for (int c : n.children) {
            // Allowing one parent for each node also refuses a child listed twice, in one node or
            // in two. A loop over several nodes, such as 3 under 4 and 4 under 3, passes this test
            // and is caught below.
            if (c < 0 || c >= count || c == i || model->nodes[static_cast<std::size_t>(c)].parent >= 0) {
                error = "node " + std::to_string(i) + " has a child that is not a tree below it";
                return nullptr;
            }
            model->nodes[static_cast<std::size_t>(c)].parent = i;
            out.children.push_back(c);
        }
    }
    // A cycle would leave every node of it with a parent. Each node is walked
    // up from once: a walk stops at a node already known to reach a root, so
    // a chain of any length costs one step a node.
    std::vector<char> state(static_cast<std::size_t>(count), 0);  // 0 unseen, 1 on this walk, 2 reaches a root
    std::vector<int> walk;
    for (int i = 0; i < count; ++i) {
        walk.clear();
        int at = i;
        // Ends at a root (at < 0), at a node marked 2, or at one marked 1, which this same walk
        // has passed already.
        while (at >= 0 && state[static_cast<std::size_t>(at)] == 0) {
            state[static_cast<std::size_t>(at)] = 1;
            walk.push_back(at);
            at = model->nodes[static_cast<std::size_t>(at)].parent;
        }
        // With 3 and 4 as each other's parent, the walk from 3 marks 3, then 4, and comes back to
        // 3, still marked 1. Marks from earlier walks cannot cause this, as they were raised to 2.
        if (at >= 0 && state[static_cast<std::size_t>(at)] == 1) {
            error = "the node hierarchy is not a tree: it has a cycle";
            return nullptr;
        }
        for (int w : walk) state[static_cast<std::size_t>(w)] = 2;
    }
    // The file's default scene if it exists, else the first one, else -1 when there are no scenes.
    const int scene = src.defaultScene >= 0 && src.defaultScene < static_cast<int>(src.scenes.size()) ? src.defaultScene
                      : src.scenes.empty()                                                            ? -1
                                                                                                      : 0;
    if (scene >= 0) {
        // A scene entry that has a parent is passed over: it is reached through that parent and
        // would otherwise be found twice.
        for (int r : src.scenes[static_cast<std::size_t>(scene)].nodes)
            if (r >= 0 && r < count && model->nodes[static_cast<std::size_t>(r)].parent < 0) model->roots.push_back(r);
    } else {
        // Without a scene, each node that has no parent starts a tree of its own.
        for (int i = 0; i < count; ++i)
            if (model->nodes[static_cast<std::size_t>(i)].parent < 0) model->roots.push_back(i);
    }
    return model;
}

std::shared_ptr<const Model> parse(const std::string& bytes, const std::string& name, const fs::path& folder,
                                   std::string& error) {
    const ModelLimits& limits = modelLimits();
    // The second limit is there because tinygltf takes the length as an unsigned int; a longer
    // file would be cut by the casts below.
    if (bytes.size() > limits.fileBytes || bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "the file is " + std::to_string(bytes.size()) + " bytes, more than the " + mib(limits.fileBytes) +
                " a model may be";
        return nullptr;
    }
    // The first four bytes decide between .glb and .gltf, not the file's name.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    // Has to come before the loader sees the bytes, since tinygltf follows the offsets in them.
    if (std::string problem = checkFile(bytes, binary, limits); !problem.empty()) {
        error = problem;
        return nullptr;
    }
    gltf::TinyGLTF loader;
    std::error_code ec;
    // Made canonical because inside() compares it with canonical file paths. `root`, like `budget`
    // below, is handed over by address and must live until loading is done.
    Folder root{folder.empty() ? fs::path() : fs::weakly_canonical(folder, ec), limits.fileBytes};
    loader.SetFsCallbacks({&fileExists, &expandNothing, &readWhole, &writeNothing, &root});
    ImageBudget budget{&limits, 0, {}};
    loader.SetImageLoader(&keepEncoded, &budget);
    gltf::Model src;
    std::string err, warn;
    const std::string base = folder.string();
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&src, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), base)
               : loader.LoadASCIIFromString(&src, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                            base);
    // Asked before `ok`, so that the plain reason is given and not tinygltf's longer text around
    // it.
    if (!budget.problem.empty()) {
        error = budget.problem;
        return nullptr;
    }
    if (!ok) {
        // When the load failed without an error text, the warnings are the best explanation left.
        error = "not a readable glTF 2.0 file: " + firstLine(err.empty() ? warn : err);
        return nullptr;
    }
    return convert(src, name, error);
}

}  // namespace

int Model::findNode(const std::string& name) const {
    // The first node of that name wins when several share it; -1 means there is none.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

std::uint64_t Model::textureBytes() const {
    std::uint64_t n = 0;
    for (const ModelImage& i : images) n += i.textureBytes();
    return n;
}

ModelLimits& modelLimits() {
    // One set of limits for the whole program, handed out by a reference that can be changed. A
    // change counts for later reads; nothing guards it against a read running on another thread.
    static ModelLimits limits;
    return limits;
}

int Model::triangleCount() const {
    // readPrimitive stores strips and fans as separate triangles too, so three indices are one
    // triangle throughout.
    std::size_t n = 0;
    for (const ModelMesh& m : meshes)
        for (const ModelPrimitive& p : m.primitives) n += p.indices.size() / 3;
    return static_cast<int>(n);
}

std::shared_ptr<const Model> readModel(const std::string& file, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "no such file";
        return nullptr;
    }
    // Its size is known before a byte is read: a huge file costs a stat, not its size in memory.
    const std::uint64_t cap = modelLimits().fileBytes;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > cap) {
        error = "the file is " + std::to_string(size) + " bytes, more than the " + mib(cap) + " a model may be";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    // One byte more than the size found: a 100-byte file gets room for 101, so the read meets the
    // end of the file. At a size equal to the cap, the extra byte lets parse notice that the file
    // has grown past it.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ec ? 0 : size, cap)) + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read that stops at the end of the file sets the fail bit as well, so failing counts as an
    // error only without eof. ec still holds the result of the size query.
    if (in.bad() || (!in && !in.eof()) || ec) {
        error = "cannot read the file";
        return nullptr;
    }
    // Cut to the bytes that really arrived, which takes off the spare one.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A file that grew since the stat is still held to the cap: parse sees what was read.
    return parse(bytes, file, fs::path(file).parent_path(), error);
}

std::shared_ptr<const Model> readModelFromMemory(const std::string& bytes, const std::string& name,
                                                 std::string& error) {
    // With no folder, inside() refuses each external file, so a model from memory has to carry its
    // buffers and images itself.
    return parse(bytes, name, {}, error);
}

}  // namespace engine
