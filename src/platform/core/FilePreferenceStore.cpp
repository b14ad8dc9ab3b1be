/*
 * Keeps string preferences in a map and mirrors each change to one check-summed text file. The
 * constructor loads the file through Decode; damaged text is moved aside, and a file that cannot
 * be read or moved turns writing off for the life of the store. SetString and DeleteKey edit a
 * copy of the map, Save encodes it and ReplaceFile puts it on the disk, and only after success
 * does the copy become the store's state. Encode and Decode must stay exact opposites.
 */
#include "platform/core/FilePreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"

namespace Platform {
namespace {

constexpr std::string_view kMagic = "clinic-prefs";
// Decode accepts this exact number only, so raising it makes files written with an earlier one
// count as damaged and be set aside.
constexpr int kVersion = 1;

// ---------------------------------------------------------------------------------------------
// Durability: the only calls that force data to the disk. A browser build, whose file system
// persists differently, replaces these two.

bool SyncFile(int fd) {
    return ::fsync(fd) == 0;
}

// A rename changes the folder, not the file, so the new name is sure to survive a crash only once
// the folder itself has been flushed.
bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The text format

uint32_t Crc32(std::string_view bytes) {
    // Built once, on the first call. Entry i is what eight shift steps make of byte i: 128 is
    // shifted down to 1 in seven steps and the eighth turns it into 0xEDB88320.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// After escaping, a raw tab or line end can only be a separator, which lets Decode split the text
// first and unescape the pieces later.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

// Reverses AppendEscaped. A lone backslash at the end or an unknown escape returns false and
// leaves `out` partly filled.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return false;
        }
    }
    return true;
}

template <class Values>
std::string Encode(const Values& values) {
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    for (const auto& [key, value] : values) {
        AppendEscaped(out, key);
        out += '\t';
        AppendEscaped(out, value);
        out += '\n';
    }
    // 48 bytes are enough: 4 for "end ", up to 20 digits, a space, 8 hex digits, the line end and
    // the terminator make 35.
    char last[48];
    // The check sum covers the header and all entries but not this line, the same range as `body`
    // in Decode.
    std::snprintf(last, sizeof last, "end %zu %08x\n", values.size(),
                  static_cast<unsigned>(Crc32(out)));
    return out + last;
}

// Reads the file's text into `values`; false with the reason in `problem` when it is damaged.
template <class Values>
bool Decode(std::string_view text, Values& values, std::string& problem) {
    values.clear();
    // The closing line end also guarantees that the forward searches for line ends below succeed.
    if (text.empty() || text.back() != '\n') {
        problem = "it ends in the middle of a line";
        return false;
    }
    size_t headerEnd = text.find('\n');
    std::string_view header = text.substr(0, headerEnd);
    // The magic is 12 characters, so a header needs at least 14: the magic, a space and one
    // character of version. This also keeps the substr calls below in range.
    if (header.substr(0, kMagic.size()) != kMagic || header.size() <= kMagic.size() + 1 ||
        header[kMagic.size()] != ' ') {
        problem = "its first line is not a preference file's";
        return false;
    }
    if (header.substr(kMagic.size() + 1) != std::to_string(kVersion)) {
        problem = "its format version \"" + std::string(header.substr(kMagic.size() + 1)) +
                  "\" is not known";
        return false;
    }
    // Starts before the final line end to find the one that closes the line before. With only a
    // header there is none: rfind gives npos, adding 1 wraps to 0, and the test below reports the
    // closing line as missing.
    size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
    if (lastStart <= headerEnd) {
        problem = "its closing line is missing";
        return false;
    }
    std::string_view body = text.substr(0, lastStart);
    std::string last(text.substr(lastStart, text.size() - 1 - lastStart));
    size_t count = 0;
    unsigned crc = 0;
    int used = 0;
    // %n stores how many characters were read and is not counted in the result, so 2 means both
    // numbers were found and `used` rejects anything after them.
    if (std::sscanf(last.c_str(), "end %zu %8x%n", &count, &crc, &used) != 2 ||
        static_cast<size_t>(used) != last.size()) {
        problem = "its closing line is missing";
        return false;
    }
    if (Crc32(body) != crc) {
        problem = "its check sum does not match";
        return false;
    }
    std::string key, value;
    size_t lines = 0;
    for (size_t at = headerEnd + 1; at < lastStart;) {
        size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lines;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos ||
            !Unescape(line.substr(0, tab), key) || !Unescape(line.substr(tab + 1), value)) {
            problem = "line " + std::to_string(lines + 1) + " is not an entry";
            return false;
        }
        if (!values.emplace(key, value).second) {
            problem = "the key \"" + key + "\" is there twice";
            return false;
        }
    }
    if (lines != count) {
        problem =
            "it holds " + std::to_string(lines) + " entries instead of " + std::to_string(count);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files

std::string ErrorText(int error) {
    return std::strerror(error);
}

// write may take only part of the bytes, so the loop drops what was taken and goes on. On failure
// errno is left for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

enum class WriteResult { Written, NotWritten, Unsure };

// Replaces the file at `path` with `content`: old or new content at any instant. Unsure: the new
// content is in place but the folder could not be flushed, so a crash might bring the old back.
WriteResult ReplaceFile(const std::string& path, std::string_view content, std::string& error) {
    // Beside the target, so that both are on the same file system, as an atomic rename needs.
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create \"" + temporary + "\": " + ErrorText(errno);
        return WriteResult::NotWritten;
    }
    bool ok = WriteAll(fd, content);
    if (!ok)
        error = "cannot write \"" + temporary + "\": " + ErrorText(errno);
    // Must come before the rename, or a crash could leave the final name on a file whose data
    // never reached the disk.
    if (ok && !SyncFile(fd)) {
        error = "cannot flush \"" + temporary + "\" to the disk: " + ErrorText(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = "cannot close \"" + temporary + "\": " + ErrorText(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename \"" + temporary + "\" to \"" + path + "\": " + ErrorText(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return WriteResult::NotWritten;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!SyncFolder(folder.empty() ? "." : folder)) {
        error = "cannot flush the folder of \"" + path + "\" to the disk: " + ErrorText(errno);
        return WriteResult::Unsure;
    }
    return WriteResult::Written;
}

bool Exists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a dangling link counts as taken and is not replaced by the
    // rename in SetAside.
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FilePreferenceStore

FilePreferenceStore::FilePreferenceStore(std::string path) : _path(std::move(path)) {
    Load();
}

void FilePreferenceStore::Load() {
    int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    // No file is the normal first start: the map is empty and the store stays writable.
    if (fd < 0 && errno == ENOENT)
        return;
    std::string text;
    bool ok = fd >= 0;
    // Kept apart because the close below may change errno.
    int error = ok ? 0 : errno;
    char buffer[1 << 14];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ok = false;
        }
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        Log::Error("cannot read the preference file \"" + _path + "\": " + ErrorText(error) +
                   "; starting with no preferences and leaving the file alone");
        _writable = false;
        return;
    }
    std::string problem;
    if (!Decode(text, _values, problem)) {
        // Decode may have added entries before it met the damage.
        _values.clear();
        SetAside(problem);
    }
}

void FilePreferenceStore::SetAside(const std::string& problem) {
    std::string aside;
    // Takes the lowest free number: with .damaged-1 and .damaged-2 present the file becomes
    // .damaged-3.
    for (int n = 1;; ++n) {
        aside = _path + ".damaged-" + std::to_string(n);
        if (!Exists(aside))
            break;
    }
    if (::rename(_path.c_str(), aside.c_str()) != 0) {
        Log::Error("the preference file \"" + _path + "\" is damaged (" + problem +
                   ") and cannot be renamed to \"" + aside + "\": " + ErrorText(errno) +
                   "; starting with no preferences and leaving the file alone");
        _writable = false;
        return;
    }
    // The rename must outlast a crash, or the next write would replace the damaged file.
    std::string folder = std::filesystem::path(_path).parent_path().string();
    SyncFolder(folder.empty() ? "." : folder);
    Log::Error("the preference file \"" + _path + "\" is damaged (" + problem + "); kept as \"" +
               aside + "\", starting with no preferences");
}

// Callers pass the new values while _values still holds the old ones, because the Unsure case
// writes _values back. They adopt the new map only when this returns true.
bool FilePreferenceStore::Save(const Values& values) {
    if (!_writable) {
        Log::Error("preferences are not written: \"" + _path + "\" could not be read");
        return false;
    }
    std::string error;
    WriteResult result = ReplaceFile(_path, Encode(values), error);
    if (result == WriteResult::Written)
        return true;
    if (result == WriteResult::Unsure) {
        // Put the old content back so that memory and the file still agree.
        std::string ignored;
        ReplaceFile(_path, Encode(_values), ignored);
    }
    Log::Error("preferences are not written: " + error);
    return false;
}

std::optional<std::string> FilePreferenceStore::GetString(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

bool FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
    Values next = _values;
    next.insert_or_assign(std::string(key), std::string(value));
    if (!Save(next))
        return false;
    _values = std::move(next);
    return true;
}

bool FilePreferenceStore::DeleteKey(std::string_view key) {
    Values next = _values;
    // A key that is not there is no error, but the file is still written again and the result is
    // that write's.
    if (auto it = next.find(key); it != next.end())
        next.erase(it);
    if (!Save(next))
        return false;
    _values = std::move(next);
    return true;
}

std::vector<std::string> FilePreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_values.size());
    for (const auto& [key, value] : _values)
        keys.push_back(key);
    return keys;
}

std::string FilePreferenceStore::UserDataPath() {
    namespace fs = std::filesystem;
    fs::path base;
    // A relative XDG_DATA_HOME is invalid by its own rules and is ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data && fs::path(data).is_absolute()) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            Log::Error("no home folder (HOME is not set); preferences have no file");
            return {};
        }
        base = fs::path(home) / ".local" / "share";
    }
    fs::path folder = base / "clinic";
    std::error_code error;
    // The overload with an error code reports failure without a file system exception, and a
    // folder that already exists is no error.
    fs::create_directories(folder, error);
    if (error) {
        Log::Error("cannot make the folder \"" + folder.string() + "\": " + error.message() +
                   "; preferences have no file");
        return {};
    }
    return (folder / "prefs.txt").string();
}

}  // namespace Platform
