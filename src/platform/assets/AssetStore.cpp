/*
 * Turns asset paths into loaded, cached asset objects and measures picture and sound files. A
 * request goes through Get, which looks in the cache, then resolves the path against the ordered
 * roots, reads what that kind of asset needs and stores the result; the typed getters only cast
 * what Get returns. The free functions below read sizes and lengths out of file headers and work
 * without a store. Failures come back as a null pointer, false or an empty value and are not
 * cached, so a later request tries again.
 */
#include "platform/assets/AssetStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/assets/AnimationJson.h"

#ifndef CLINIC_SOURCE_ASSETS
#define CLINIC_SOURCE_ASSETS ""
#endif
#ifndef CLINIC_BUILD_ASSETS
#define CLINIC_BUILD_ASSETS ""
#endif

namespace fs = std::filesystem;

namespace Platform {

AssetStore::AssetStore(std::vector<std::string> roots) : _roots(std::move(roots)) {}

// A non-empty CLINIC_ASSETS replaces the built-in roots altogether, and its entries are not
// checked for existence. Order matters, because Resolve takes the first root that has the file.
std::vector<std::string> AssetStore::DefaultRoots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("CLINIC_ASSETS"); env && *env) {
        std::string list = env;
        size_t start = 0;
        // Empty parts are dropped, so "a::b" gives a and b. With a trailing colon start equals the
        // list's size, which substr still accepts and answers with an empty part.
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            std::string part =
                list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!part.empty())
                roots.push_back(part);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        return roots;
    }
    // A built-in root counts only if it is a directory on this machine; when neither is, "assets"
    // is taken relative to the working directory.
    for (const char* r : {CLINIC_SOURCE_ASSETS, CLINIC_BUILD_ASSETS})
        if (*r && fs::is_directory(r))
            roots.emplace_back(r);
    if (roots.empty())
        roots.emplace_back("assets");
    return roots;
}

// Returns the file's name under the first root that has it, or an empty string, which callers take
// as "not found". Earlier roots thus override later ones file by file.
std::string AssetStore::Resolve(const std::string& path) const {
    if (path.empty())
        return {};
    // Nothing outside the roots: no ".." step (a name such as "my..stage.json" is fine).
    for (const fs::path& step : fs::path(path))
        if (step == "..")
            return {};
    for (const std::string& root : _roots) {
        fs::path p = fs::path(root) / path;
        // With an error code the test answers false instead of throwing when the file cannot be
        // examined.
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

// nullopt means that no root has the file; an empty file gives an empty string instead.
std::optional<std::string> AssetStore::ReadText(const std::string& path) const {
    std::string file = Resolve(path);
    if (file.empty())
        return std::nullopt;
    std::string bytes;
    ReadWholeFile(file, bytes);
    return bytes;
}

// Replaces whatever bytes held. After a read error it returns false, and bytes keeps the part read
// so far.
bool ReadWholeFile(const std::string& file, std::string& bytes) {
    bytes.clear();
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return false;
    // One read of the whole length where the size is known; else (a pipe) a chunk at a time.
    bool ok = true;
    if (std::fseek(in, 0, SEEK_END) == 0) {
        long size = std::ftell(in);
        if (size > 0 && std::fseek(in, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            // Cuts the buffer back to what was really read, in case the file got shorter after it
            // was measured.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        }
    }
    char chunk[16384];
    // Runs in both cases: after the big read it picks up anything added to the file since, and
    // where no size was known, or it was reported as 0, it reads everything.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        bytes.append(chunk, n);
    ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// The endings are compared as plain text, case included, so ".anim.json" works as well as ".json".
// Folders a root lacks are skipped.
std::vector<std::string> AssetStore::List(const std::string& folder,
                                          const std::vector<std::string>& endings) const {
    std::vector<std::string> out;
    for (const std::string& root : _roots) {
        fs::path base = fs::path(root);
        std::error_code ec;
        if (!fs::is_directory(base / folder, ec))
            continue;
        for (auto& entry : fs::recursive_directory_iterator(base / folder, ec)) {
            if (!entry.is_regular_file())
                continue;
            // Made relative to the root and not to folder, so the result can be handed back to
            // Resolve or Get as it is.
            std::string rel = fs::relative(entry.path(), base).generic_string();
            for (const std::string& e : endings)
                if (rel.size() >= e.size() &&
                    rel.compare(rel.size() - e.size(), e.size(), e) == 0) {
                    out.push_back(rel);
                    // One matching ending is enough; going on would add the file again for ".json"
                    // after ".anim.json".
                    break;
                }
        }
    }
    // The same path can turn up under several roots. Sorting puts equal names side by side, which
    // unique needs in order to drop the repeats.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// False for text that starts with no number, such as ".", and for 0. out is written even then.
static bool ParseLength(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end != text.c_str() && out > 0;
}

namespace {

// An svg element's size is read by hand: compiling a std::regex for every picture cost a sixth of
// the program's start-up.

// The end of the run of characters of `set` that starts at `at` in `s`.
size_t RunOf(std::string_view s, size_t at, std::string_view set) {
    while (at < s.size() && set.find(s[at]) != std::string_view::npos)
        ++at;
    return at;
}

bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Tries `read` on the text after each `name=` followed by a quote in `tag`, from the left, and
// returns true at the first it accepts. With `wordStart` the name must not end a longer word; a
// hyphen ends a word, so "stroke-width" counts as a width, as it always has.
template <class Read>
bool FirstAttribute(std::string_view tag, std::string_view name, bool wordStart, Read read) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // The opening quote must stand right after "name=", with no spaces. In ` width="64"` the
        // name is found at 1, '=' is at 6 and quote is 7.
        size_t quote = at + name.size() + 1;
        if ((wordStart && at > 0 && IsWordCharacter(tag[at - 1])) || quote >= tag.size() ||
            tag[quote - 1] != '=' || (tag[quote] != '"' && tag[quote] != '\''))
            continue;
        // read gets everything from the value to the end of the tag, closing quote included, so it
        // has to find the value's end itself. If it refuses, the search goes on to the next
        // occurrence.
        if (read(tag.substr(quote + 1)))
            return true;
    }
    return false;
}

constexpr std::string_view kDigits = "0123456789.";
constexpr std::string_view kSignedDigits = "-0123456789.";
constexpr std::string_view kSeparators = " ,";

// The number a width or height value starts with ("64" of "64px"); false if it starts with none.
bool LeadingNumber(std::string_view value, std::string& number) {
    // The digits have no minus sign among them, so "-5" starts with no number.
    size_t end = RunOf(value, 0, kDigits);
    number = std::string(value.substr(0, end));
    return end > 0;
}

// The width and height of "min-x min-y width height" (spaces or commas between; the size unsigned).
bool ViewBoxSize(std::string_view value, std::string& width, std::string& height) {
    // For "0 0 64 32" the loop moves at from 0 to 2 to 4; then w is 6, separator 7 and h 9, which
    // cuts out "64" and "32". An empty run anywhere, a missing number or a missing separator,
    // makes the whole value fail.
    size_t at = RunOf(value, 0, " \t\n\v\f\r");
    for (int skip = 0; skip < 2; ++skip) {
        size_t number = RunOf(value, at, kSignedDigits);
        size_t separator = RunOf(value, number, kSeparators);
        if (number == at || separator == number)
            return false;
        at = separator;
    }
    size_t w = RunOf(value, at, kDigits);
    size_t separator = RunOf(value, w, kSeparators);
    size_t h = RunOf(value, separator, kDigits);
    if (w == at || separator == w || h == separator)
        return false;
    width = std::string(value.substr(at, w - at));
    height = std::string(value.substr(separator, h - separator));
    return true;
}

}  // namespace

bool ReadPictureSize(const std::string& file, float& width, float& height, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file;
        return false;
    }
    // The size stands at the start: a PNG's header, an SVG's start tag (read on until it ends).
    constexpr size_t kChunk = 4096;
    std::string head;
    // Reads chunk by chunk until the bytes start like a PNG, a whole svg start tag is there or the
    // file ends. The string is cut to gcount each time, so the zeros that resize added are never
    // taken for file content.
    do {
        const size_t had = head.size();
        head.resize(had + kChunk);
        in.read(head.data() + had, static_cast<std::streamsize>(kChunk));
        head.resize(had + static_cast<size_t>(in.gcount()));
    } while (in && std::memcmp(head.data(), "\x89PNG", std::min<size_t>(4, head.size())) != 0 &&
             SvgRootTag(head).empty());
    return PictureSize(head, file, width, height, error);
}

bool PictureSize(std::string_view bytes, const std::string& file, float& width, float& height,
                 std::string& error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
        auto be32 = [&](size_t o) {
            // A byte past the end reads as 0, so a header cut short is never read beyond its
            // buffer.
            auto at = [&](size_t i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
            return (uint32_t(at(o)) << 24) | (uint32_t(at(o + 1)) << 16) |
                   (uint32_t(at(o + 2)) << 8) | uint32_t(at(o + 3));
        };
        // A PNG has an 8-byte signature, then the first chunk's length and type, 4 bytes each;
        // width and height follow at 16 and 20, high byte first.
        width = static_cast<float>(be32(16));
        height = static_cast<float>(be32(20));
        return width > 0 && height > 0;
    }
    std::string_view tag = SvgRootTag(bytes);
    if (tag.empty()) {
        error = file + ": not an SVG or PNG picture";
        return false;
    }
    std::string w, h;
    // Both width and height have to be usable here. If only one is, the viewBox decides both sides
    // and overwrites a width already stored. Units are dropped: "64px" counts as 64.
    if (FirstAttribute(tag, "width", true,
                       [&](std::string_view v) { return LeadingNumber(v, w); }) &&
        ParseLength(w, width) &&
        FirstAttribute(tag, "height", true,
                       [&](std::string_view v) { return LeadingNumber(v, h); }) &&
        ParseLength(h, height))
        return true;
    if (FirstAttribute(tag, "viewBox", false,
                       [&](std::string_view v) { return ViewBoxSize(v, w, h); }) &&
        ParseLength(w, width) && ParseLength(h, height))
        return true;
    error = file + ": the svg element has no width/height or viewBox";
    return false;
}

// The view starts at "<svg" and stops before the '>', which is left out. It is empty until both
// have been found, which ReadPictureSize uses as its sign to read on. It points into document,
// which must outlive it.
std::string_view SvgRootTag(std::string_view document) {
    size_t open = document.find("<svg");
    size_t close = open == std::string_view::npos ? open : document.find('>', open);
    return close == std::string_view::npos ? std::string_view()
                                           : document.substr(open, close - open);
}

// Gives the place of the value inside tag, without its quotes, so a caller can cut it out or
// replace it. For "<svg width="64"" and the name "width", at is 12 and length 2.
bool SvgAttributeValue(std::string_view tag, std::string_view name, size_t& at, size_t& length) {
    return FirstAttribute(tag, name, true, [&](std::string_view value) {
        // FirstAttribute passes the text right after the opening quote, so the byte before it
        // belongs to tag and tells which quote closes the value.
        const char quote = value.data()[-1];
        size_t end = value.find(quote);
        if (end == std::string_view::npos)
            return false;
        at = static_cast<size_t>(value.data() - tag.data());
        length = end;
        return true;
    });
}

// Walks the file's chunks, keeps the byte rate from "fmt " and divides the size of "data" by it.
// The samples themselves are not read, so the length is what the chunk header claims.
bool ReadWavLength(const std::string& file, double& seconds, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = file + ": not a WAV file";
        return false;
    }
    uint32_t byteRate = 0;
    for (;;) {
        char id[4];
        uint8_t sizeBytes[4];
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(sizeBytes), 4))
            break;
        // Sizes are stored low byte first. The top byte is widened before the shift because a
        // value of 128 or more would not fit a signed int.
        uint32_t size = sizeBytes[0] | (sizeBytes[1] << 8) | (sizeBytes[2] << 16) |
                        (uint32_t(sizeBytes[3]) << 24);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            std::vector<uint8_t> fmt(size);
            in.read(reinterpret_cast<char*>(fmt.data()), size);
            if (size >= 12)
                byteRate = fmt[8] | (fmt[9] << 8) | (fmt[10] << 16) | (uint32_t(fmt[11]) << 24);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The format has to come before the data; without a byte rate there is nothing to
            // divide by.
            if (byteRate == 0)
                break;
            // 176400 bytes at 88200 bytes a second give 2 seconds.
            seconds = static_cast<double>(size) / byteRate;
            return true;
        } else {
            // Chunks are padded to an even length, and the pad byte is not part of size: a chunk
            // of 5 bytes takes 6.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    error = file + ": WAV file without format or data";
    return false;
}

// Takes the sample rate from the first page and the end position from the last, so no audio is
// decoded, though the whole file is read into memory.
bool ReadOggLength(const std::string& file, double& seconds, std::string& error) {
    std::string bytes;
    ReadWholeFile(file, bytes);
    auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    auto le = [&](size_t at, int count) {
        uint64_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | u8(at + static_cast<size_t>(i));
        return v;
    };
    // The first page holds the identification header alone: "\x01vorbis", version, channels,
    // rate.
    const size_t headerAt = bytes.size() >= 28 ? 27 + u8(26) : 0;
    // A page header is 27 bytes, the last of which counts the segment table entries that follow;
    // with one entry the packet starts at 28. The bound is tested before the compare because a
    // start beyond the string's end would throw.
    if (bytes.compare(0, 4, "OggS") != 0 || headerAt + 16 > bytes.size() ||
        bytes.compare(headerAt, 7, "\x01vorbis") != 0) {
        error = file + ": not an Ogg Vorbis file";
        return false;
    }
    const uint64_t rate = le(headerAt + 12, 4);
    // The last page is found from the back. Its bytes 6 to 13 hold the position reached, counted
    // in samples, so 14 bytes of it must be there.
    size_t last = bytes.rfind("OggS");
    if (rate == 0 || last == std::string::npos || last + 14 > bytes.size()) {
        error = file + ": Ogg Vorbis file without a sample rate or pages";
        return false;
    }
    // A final position of 96000 at a rate of 48000 gives 2 seconds.
    seconds = static_cast<double>(le(last + 6, 8)) / static_cast<double>(rate);
    return true;
}

std::shared_ptr<const Asset> AssetStore::Get(AssetKind kind, const std::string& path,
                                             std::string& error) {
    // The kind is part of the key, so one path asked for as two kinds makes two objects, and a
    // cached object has the type its getter casts to.
    auto key = std::make_pair(kind, path);
    if (auto it = _cache.find(key); it != _cache.end())
        return it->second;
    std::shared_ptr<Asset> made;
    switch (kind) {
        case AssetKind::Picture: {
            std::string file = Resolve(path);
            if (file.empty()) {
                error = "no picture \"" + path + "\"";
                return nullptr;
            }
            auto p = std::make_shared<Picture>();
            if (!ReadPictureSize(file, p->width, p->height, error))
                return nullptr;
            p->file = file;
            made = p;
            break;
        }
        case AssetKind::AudioClip: {
            std::string file = Resolve(path);
            // The path as given wins, then ".wav", then ".ogg". The cache still goes by the path
            // asked for, so "click" and "click.wav" are separate entries.
            if (file.empty())
                file = Resolve(path + ".wav");
            if (file.empty())
                file = Resolve(path + ".ogg");
            if (file.empty()) {
                error = "no sound \"" + path + "\"";
                return nullptr;
            }
            auto c = std::make_shared<AudioClip>();
            c->file = file;
            // Taken from the path asked for, without folders or ending: "sounds/click.wav" gives
            // "click".
            c->key = fs::path(path).stem().string();
            // The resolved name's ending picks the reader, in lower case only. A file with another
            // ending keeps the length AudioClip starts with.
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0 &&
                !ReadWavLength(file, c->length, error))
                return nullptr;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0 &&
                !ReadOggLength(file, c->length, error))
                return nullptr;
            made = c;
            break;
        }
        case AssetKind::Font: {
            std::string file = Resolve(path);
            if (file.empty()) {
                error = "no font \"" + path + "\"";
                return nullptr;
            }
            auto f = std::make_shared<Font>();
            // Only the file's name is stored; its bytes are not looked at here.
            f->file = file;
            made = f;
            break;
        }
        case AssetKind::AnimationController: {
            auto text = ReadText(path);
            if (!text) {
                error = "no animation controller \"" + path + "\"";
                return nullptr;
            }
            // Pictures named in the controller are loaded through this same store while it is
            // being parsed, so Get is entered again and they are cached before the controller is.
            // Why a picture failed is dropped; the loader just gets a null pointer.
            auto a = LoadAnimationController(
                *text, path,
                [this](const std::string& p) -> std::shared_ptr<const Picture> {
                    std::string ignored;
                    return GetPicture(p, ignored);
                },
                error);
            if (!a)
                return nullptr;
            // The loader hands out a const object, but path still has to be set on it below.
            made = std::const_pointer_cast<AnimationControllerAsset>(a);
            break;
        }
        case AssetKind::Data: {
            auto text = ReadText(path);
            if (!text) {
                error = "no data file \"" + path + "\"";
                return nullptr;
            }
            auto d = std::make_shared<DataAsset>();
            d->text = *text;
            made = d;
            break;
        }
    }
    // Reached only by a kind that loaded in full, so the cache holds no half-made assets.
    made->path = path;
    _cache[key] = made;
    return made;
}

// The cast in this and the other getters is unchecked. It holds because Get makes exactly this
// type for this kind; a change to a case in its switch must be matched here. A null result stays
// null.
std::shared_ptr<const Picture> AssetStore::GetPicture(const std::string& path, std::string& error) {
    return std::static_pointer_cast<const Picture>(Get(AssetKind::Picture, path, error));
}
std::shared_ptr<const AudioClip> AssetStore::GetClip(const std::string& path, std::string& error) {
    return std::static_pointer_cast<const AudioClip>(Get(AssetKind::AudioClip, path, error));
}
std::shared_ptr<const Font> AssetStore::GetFont(const std::string& path, std::string& error) {
    return std::static_pointer_cast<const Font>(Get(AssetKind::Font, path, error));
}
std::shared_ptr<const AnimationControllerAsset> AssetStore::GetAnimation(const std::string& path,
                                                                         std::string& error) {
    return std::static_pointer_cast<const AnimationControllerAsset>(
        Get(AssetKind::AnimationController, path, error));
}
std::shared_ptr<const DataAsset> AssetStore::GetData(const std::string& path, std::string& error) {
    return std::static_pointer_cast<const DataAsset>(Get(AssetKind::Data, path, error));
}

}  // namespace Platform
