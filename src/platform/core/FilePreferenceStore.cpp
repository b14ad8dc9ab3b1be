/*
 * Keeps string preferences in one checksummed text file that several running copies of the program
 * may share. The constructor resolves links and calls Load, which fills the in-memory map; getters
 * read that map alone. Writers go through Transact, which takes the lock, reads the file again,
 * applies the change to a copy of what it found and lets Save replace the file by renaming a
 * finished temporary over it. Damaged content goes to Recover, which joins the previous generation
 * with lines that still parse. _seen remembers the file's identity for Refresh, and _writable,
 * once false, stops writing.
 */
#include "platform/core/FilePreferenceStore.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/core/Log.h"

namespace Platform {
namespace {

// Together with kVersion this forms the first line, "clinic-prefs 1". Changing either makes Decode
// reject files already on disk, which are then handled as damaged.
constexpr std::string_view kMagic = "clinic-prefs";
constexpr int kVersion = 1;

// ---------------------------------------------------------------------------------------------
// Durability: the only calls that force data to the disk. A browser build, whose file system
// persists differently, replaces these two.

bool SyncFile(int fd) {
    return ::fsync(fd) == 0;
}

// Set through FailFolderFlushForTesting; while true, SyncFolder reports EIO without touching the
// disk, which drives ReplaceFile into its Unsure result.
std::atomic<bool> failFolderFlush{false};

bool SyncFolder(const std::string& folder) {
    if (failFolderFlush) {
        errno = EIO;
        return false;
    }
    // A rename lives in the folder's data, not in the file's, so the folder itself is opened and
    // flushed.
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
    // Built on the first call and kept. Entry i is the remainder after shifting the eight bits of
    // i through the reflected CRC-32 polynomial, so the loop below can take a whole byte per step.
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
    // The cast to unsigned char matters: a negative char would be sign-extended before the
    // exclusive or.
    for (char ch : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Tab separates key from value and newline ends an entry, so neither may appear raw inside them.
// The backslash is escaped as well, or a literal backslash followed by t would come back as a tab.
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

// Reverses AppendEscaped. Returns false on an unknown escape or a lone backslash at the end; out
// then holds the part converted so far, so callers must not use it.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the escaped character; reaching the end here means the backslash has nothing
        // after it.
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
    // One entry a=b gives three lines: "clinic-prefs 1", then a, a tab and b, then the closing
    // line with the count 1 and the check sum in eight hex digits.
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    for (const auto& [key, value] : values) {
        AppendEscaped(out, key);
        out += '\t';
        AppendEscaped(out, value);
        out += '\n';
    }
    char last[48];
    // The check sum is taken before the closing line is appended, so it covers the header and the
    // entries. Decode must hash exactly the same bytes.
    std::snprintf(last, sizeof last, "end %zu %08x\n", values.size(),
                  static_cast<unsigned>(Crc32(out)));
    return out + last;
}

// Reads the file's text into `values`; false with the reason in `problem` when it is damaged.
template <class Values>
bool Decode(std::string_view text, Values& values, std::string& problem) {
    // Starts from an empty map, but a failure further down can leave some entries in it; callers
    // clear or drop the map when the result is false.
    values.clear();
    // A file written whole ends in a newline, so a missing one shows a cut before anything else is
    // parsed.
    if (text.empty() || text.back() != '\n') {
        problem = "it ends in the middle of a line";
        return false;
    }
    size_t headerEnd = text.find('\n');
    std::string_view header = text.substr(0, headerEnd);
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
    // Skips the final newline to find where the last line starts. For "clinic-prefs 1", one entry
    // a=b and a closing line, the header's newline is at 14, the entry takes 15 to 18 and
    // lastStart is 19. With the header alone, rfind finds nothing, npos + 1 wraps to 0 and the
    // next test rejects the text.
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
    // %n records how many characters were consumed; comparing it with the line's length rejects
    // anything trailing after the check sum.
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
        // An entry has exactly one raw tab, since AppendEscaped writes tabs in keys and values as
        // escapes.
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

// A file whose line ends were turned into CRLF still holds the bytes the check sum was made of
// once they are turned back. A value may itself end in a carriage return, so the file is read as
// it is first.
template <class Values>
bool DecodeFile(std::string_view text, Values& values, std::string& problem, bool& crlf) {
    // Set to true solely when the text decodes after conversion, so Load can warn about it.
    crlf = false;
    if (Decode(text, values, problem))
        return true;
    if (text.find("\r\n") == std::string_view::npos)
        return false;
    std::string lf;
    lf.reserve(text.size());
    // Drops a carriage return just before a newline; one elsewhere belongs to the data and stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    std::string lfProblem;
    if (Decode(lf, values, lfProblem)) {
        crlf = true;
        return true;
    }
    values.clear();
    problem = lfProblem + " (with its CRLF line ends read as LF)";
    return false;
}

// Every entry line of a damaged file that still parses and whose value `salvageable` accepts,
// in file order; a line cut short at the end counts too (what is left of it must pass).
template <class Rules>
std::vector<std::pair<std::string, std::string>> SalvageLines(std::string_view text,
                                                              const Rules& rules) {
    std::vector<std::pair<std::string, std::string>> found;
    // Without a salvageable rule nothing can vouch for a line whose check sum is lost, so no line
    // is taken.
    if (!rules.salvageable)
        return found;
    std::string key, value;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The check sum is of no use here, so CRLF line ends are simply tolerated line by line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The header and the closing line contain no tab and drop out at this test.
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos ||
            !Unescape(line.substr(0, tab), key) || !Unescape(line.substr(tab + 1), value))
            continue;
        if (rules.salvageable(key, value))
            found.emplace_back(key, value);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Files

// Larger than any preference file this program writes: read no further (a runaway file).
constexpr off_t kLargestFile = 16 << 20;

std::string ErrorText(int error) {
    return std::strerror(error);
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// A bare file name has an empty parent path, which cannot be opened as a folder; "prefs.txt"
// therefore gives ".".
std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string PreviousPath(const std::string& path) {
    return path + ".previous";
}

std::string LockPath(const std::string& path) {
    return path + ".lock";
}

std::string TemporaryPrefix(const std::string& path) {
    return path + ".tmp-";
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// write may take fewer bytes than asked, so the rest is offered again until nothing is left; a
// signal before any byte was taken just repeats the call.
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

// Identity used to notice that the file changed. Replacing by rename brings another inode, while
// an edit in place shows in the size or the times. Times are joined into nanoseconds: 5 s and 20
// ns become 5000000020.
template <class Id>
Id IdOf(const struct stat& info) {
    Id id;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.size = info.st_size;
    id.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    id.changed = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return id;
}

// Callers treat these differently: Missing may be created, Text and TooBig may be set aside and
// rebuilt, NotRegular and Failed are left alone.
enum class ReadKind { Missing, Text, TooBig, NotRegular, Failed };

template <class Id>
struct FileRead {
    ReadKind kind = ReadKind::Failed;
    std::string text;
    Id id;
    std::string problem;  // NotRegular, Failed
};

// Reads a preference file without waiting on it (a pipe) and without following a link.
template <class Id>
FileRead<Id> ReadPreferenceFile(const std::string& path) {
    FileRead<Id> read;
    // O_NONBLOCK lets the open of a pipe without a writer return at once, and O_NOFOLLOW makes a
    // link fail with ELOOP. The constructor has resolved a link at the given path before this is
    // reached.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        read.kind = errno == ENOENT ? ReadKind::Missing : ReadKind::Failed;
        read.problem = errno == ELOOP ? "it is a symbolic link" : ErrorText(errno);
        return read;
    }
    struct stat info;
    // Looks at the open descriptor rather than the path, so the type, size and identity belong to
    // the very file that is read.
    if (::fstat(fd, &info) != 0) {
        read.problem = ErrorText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        read.kind = ReadKind::NotRegular;
        read.problem = std::string("it is ") + KindOf(info.st_mode);
    } else if (info.st_size > kLargestFile) {
        read.kind = ReadKind::TooBig;
        read.problem = "it is larger than " + std::to_string(kLargestFile >> 20) + " MiB";
    } else {
        read.kind = ReadKind::Text;
        read.id = IdOf<Id>(info);
        char buffer[1 << 14];
        // The size was checked above, but the file may grow while being read; this bounds the text
        // to the limit plus at most one buffer.
        while (read.text.size() <= static_cast<size_t>(kLargestFile)) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                read.kind = ReadKind::Failed;
                read.problem = ErrorText(errno);
            }
            if (n <= 0)
                break;
            read.text.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return read;
}

// The advisory lock every copy of the program takes around reading and writing the file, on a
// file of its own beside it (the preference file itself is replaced at every write).
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        // Created if absent and not deleted here: if one copy removed it, others could hold locks
        // on different files of the same name.
        _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        // The lock file may belong to another user and be read-only for this one; flock works on a
        // read-only descriptor too.
        if (_fd < 0 && errno == EACCES)
            _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (_fd < 0) {
            _error = "cannot open the lock file " + Quoted(path) + ": " + ErrorText(errno);
            return;
        }
        struct stat info;
        // On this path _held stays false, so Transact writes nothing, and the destructor closes
        // the descriptor.
        if (::fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            _error = "the lock file " + Quoted(path) + " is not a regular file";
            return;
        }
        int result;
        // Waits until the other holder lets go; a signal that interrupts the wait starts it again.
        while ((result = ::flock(_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result == 0) {
            _held = true;
        } else if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) {
            // A file system without locks: better unlocked than no preferences at all.
            static std::atomic<bool> warned{false};
            // exchange returns the old value, so of several threads one alone logs this, once per
            // process.
            if (!warned.exchange(true))
                Log::Warning("the file system of " + Quoted(path) +
                             " has no locks; copies of the program sharing it may lose each "
                             "other's changes");
            _held = true;
        } else {
            _error = "cannot lock " + Quoted(path) + ": " + ErrorText(errno);
        }
    }
    ~FileLock() {
        if (_fd >= 0)
            ::close(_fd);  // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return _held; }
    const std::string& Error() const { return _error; }

private:
    int _fd = -1;
    bool _held = false;
    std::string _error;
};

// Temporary files left by a copy killed in the middle of a write. Only called under the lock, so
// no other copy is writing one now.
void RemoveStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    // For "/d/prefs.txt" the prefix is "prefs.txt.tmp-", so the lock, the previous generation and
    // damaged copies do not match.
    const std::string prefix = fs::path(TemporaryPrefix(path)).filename().string();
    std::error_code error;
    for (fs::directory_iterator it(FolderOf(path), error), end; !error && it != end;
         it.increment(error)) {
        // rfind with position 0 tests the start of the name alone. A failed unlink is ignored, as
        // a leftover file does not hinder the write.
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            ::unlink(it->path().c_str());
    }
}

// A new file of this write's own beside `path`: never one that exists, never through a link.
int CreateTemporary(const std::string& path, std::string& temporary) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        (static_cast<uint64_t>(::getpid()) << 32));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryPrefix(path);
        uint64_t bits = random();
        // Takes eight base-62 digits, lowest first: 63 gives b, then b, then six times a, so the
        // name ends in "bbaaaaaa".
        for (int i = 0; i < 8; ++i, bits /= 62)
            temporary += kLetters[bits % 62];
        int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Tries a new name just when this one exists. Another failure, such as a folder without
        // write permission, would repeat, so it returns at once with errno intact for the caller's
        // message.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

enum class WriteResult { Written, NotWritten, Unsure };

// Replaces the file at `path` with `content`: old or new content at any instant. Unsure: the new
// content is in place but the folder could not be flushed, so a crash might bring the old back.
WriteResult ReplaceFile(const std::string& path, const std::string& renameTo,
                        std::string_view content, bool flushFolder, std::string& error) {
    std::string temporary;
    // The temporary must be in the same folder as renameTo, since a rename replaces atomically
    // within one file system only. Both callers pass names beside _path.
    int fd = CreateTemporary(path, temporary);
    if (fd < 0) {
        error = "cannot create a temporary file beside " + Quoted(path) + ": " + ErrorText(errno);
        return WriteResult::NotWritten;
    }
    bool ok = WriteAll(fd, content);
    if (!ok)
        error = "cannot write " + Quoted(temporary) + ": " + ErrorText(errno);
    // The data must be on the disk before the rename; otherwise a crash could leave the new name
    // on an empty or partial file.
    if (ok && !SyncFile(fd)) {
        error = "cannot flush " + Quoted(temporary) + " to the disk: " + ErrorText(errno);
        ok = false;
    }
    // A file system may report a late write error at close, so this counts as a failed write,
    // unless an earlier error is already recorded.
    if (::close(fd) != 0 && ok) {
        error = "cannot close " + Quoted(temporary) + ": " + ErrorText(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), renameTo.c_str()) != 0) {
        error = "cannot rename " + Quoted(temporary) + " to " + Quoted(renameTo) + ": " +
                ErrorText(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return WriteResult::NotWritten;
    }
    // Reached after the rename, so a failure here can no longer be answered with NotWritten.
    if (flushFolder && !SyncFolder(FolderOf(renameTo))) {
        error =
            "cannot flush the folder of " + Quoted(renameTo) + " to the disk: " + ErrorText(errno);
        return WriteResult::Unsure;
    }
    return WriteResult::Written;
}

// Uses lstat, so a link to nothing also counts as an existing name.
bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Joins for a log message: one key gives "a", two give "a and b", three give "a, b and c".
std::string KeyList(const std::vector<std::string>& keys) {
    std::string list;
    for (size_t i = 0; i < keys.size(); ++i)
        list += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + keys[i];
    return list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FilePreferenceStore

FilePreferenceStore::FilePreferenceStore(std::string path, ValueRules rules)
    : _path(std::move(path)), _rules(std::move(rules)) {
    // A link is kept: the store works beside its target, so the link still names the file.
    struct stat info;
    // Without this a rename onto _path would replace the link by a regular file and leave its
    // target outdated. ReadPreferenceFile also refuses links, so the path has to be the final one.
    if (::lstat(_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* target = ::realpath(_path.c_str(), nullptr);
        if (!target) {
            Log::Error("the preference file " + Quoted(_path) + " is a link to nothing (" +
                       ErrorText(errno) +
                       "); starting with no preferences and leaving the link alone");
            _writable = false;
            return;
        }
        // realpath allocated the string with malloc, hence the free after copying it.
        _path = target;
        ::free(target);
    }
    Load();
}

// Returns an empty text when the path can be used, which includes a file that does not exist yet,
// and otherwise a phrase to put after the file's name. Links are followed once to judge the
// target.
std::string FilePreferenceStore::PathProblem(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "" : "cannot be looked at: " + ErrorText(errno);
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0)
        return "is a link to nothing";
    if (!S_ISREG(info.st_mode))
        return std::string("is ") + KindOf(info.st_mode) + ", not a preference file";
    return "";
}

// The flag belongs to the process, so it affects all stores until it is set back to false.
void FilePreferenceStore::FailFolderFlushForTesting(bool fail) {
    failFolderFlush = fail;
}

// Fills _values at start and decides whether the store may write. It reads without the lock; where
// a repair is needed it calls Transact, which locks and reads again, since another copy may have
// repaired the file meanwhile.
void FilePreferenceStore::Load() {
    FileRead<FileId> read = ReadPreferenceFile<FileId>(_path);
    switch (read.kind) {
        case ReadKind::Missing: {
            // The file is made at the first write; only a second generation left on its own
            // (the first lost to something outside the program) is read.
            FileRead<FileId> previous = ReadPreferenceFile<FileId>(PreviousPath(_path));
            std::string problem;
            bool crlf = false;
            if (previous.kind != ReadKind::Text ||
                !DecodeFile(previous.text, _values, problem, crlf)) {
                // A failed decode can leave entries behind. Nothing is written in this case, so
                // merely starting the program creates no file.
                _values.clear();
                return;
            }
            Log::Error("the preference file " + Quoted(_path) + " is missing; starting from " +
                       Quoted(PreviousPath(_path)) + ", its previous generation");
            // The empty change makes Transact find the file missing, take _values as its base and
            // write them, which restores the main file. The previous generation is not rewritten.
            Transact([](Values&) {});
            return;
        }
        case ReadKind::Text: {
            std::string problem;
            bool crlf = false;
            if (DecodeFile(read.text, _values, problem, crlf)) {
                _seen = read.id;
                if (crlf)
                    Log::Warning("the preference file " + Quoted(_path) +
                                 " has CRLF line ends; read as LF (the next write makes them LF)");
                return;
            }
            _values.clear();
            // A null change means repair only. It also lets Transact fill _values with what can be
            // recovered when the lock is not available.
            Transact(nullptr);
            return;
        }
        case ReadKind::TooBig:
            Transact(nullptr);
            return;
        case ReadKind::NotRegular:
        case ReadKind::Failed:
            Log::Error("cannot read the preference file " + Quoted(_path) + ": " + read.problem +
                       "; starting with no preferences and leaving the file alone");
            // Writing would rename a new file over something that could not be read, so the store
            // keeps its changes out for good; no method here sets this back to true.
            _writable = false;
            return;
    }
}

// Moves the damaged file to the first free name: with .damaged-1 and .damaged-2 present it becomes
// .damaged-3. Returns that name, or an empty text if the rename failed. Searching first matters
// because rename would overwrite an existing file.
std::string FilePreferenceStore::SetAside(const std::string& problem) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = _path + ".damaged-" + std::to_string(n);
        if (!Exists(aside))
            break;
    }
    if (::rename(_path.c_str(), aside.c_str()) != 0) {
        Log::Error("the preference file " + Quoted(_path) + " is damaged (" + problem +
                   ") and cannot be renamed to " + Quoted(aside) + ": " + ErrorText(errno) +
                   "; leaving the file alone and writing nothing");
        return "";
    }
    // The rename must outlast a crash, or the next write would replace the damaged file.
    SyncFolder(FolderOf(_path));
    return aside;
}

// Rebuilds values from the previous generation plus the intact lines of text. Returns true if the
// damaged file now lies under another name, so its place is free; otherwise values are still
// usable for reading, but _writable becomes false.
bool FilePreferenceStore::Recover(const std::string& text, const std::string& problem,
                                  Values& values, bool setAside) {
    const std::string aside = setAside ? SetAside(problem) : "";
    values.clear();
    std::vector<std::string> fromPrevious, fromDamaged;
    FileRead<FileId> previous = ReadPreferenceFile<FileId>(PreviousPath(_path));
    std::string previousProblem;
    bool crlf = false;
    if (previous.kind == ReadKind::Text &&
        DecodeFile(previous.text, values, previousProblem, crlf)) {
        for (const auto& [key, value] : values)
            fromPrevious.push_back(key);
    } else {
        values.clear();
    }
    for (auto& [key, value] : SalvageLines(text, _rules)) {
        // Say the previous generation has a=1 and the damaged file a=2 and b=3. b is added; a
        // becomes merge(a, 1, 2) if there is a merge rule and 1 is acceptable, and stays 1
        // otherwise.
        auto it = values.find(key);
        if (it == values.end())
            values.emplace(key, value);
        else if (_rules.merge && _rules.salvageable(key, it->second))
            it->second = _rules.merge(key, it->second, value);
        // A key can occur on several intact lines but is to be named once in the message.
        if (std::find(fromDamaged.begin(), fromDamaged.end(), key) == fromDamaged.end())
            fromDamaged.push_back(key);
    }
    std::string recovered;
    if (!fromPrevious.empty())
        recovered = KeyList(fromPrevious) + " from " + Quoted(PreviousPath(_path));
    if (!fromDamaged.empty())
        recovered += (recovered.empty() ? "" : "; ") + KeyList(fromDamaged) +
                     " from what of the damaged file is intact";
    if (recovered.empty())
        recovered = "nothing could be recovered, starting with no preferences";
    else
        recovered = "recovered " + recovered;
    // An empty name means that setting aside failed or was not asked for, because the lock is not
    // held.
    if (aside.empty()) {
        Log::Error("preferences are read from what could be recovered, and not written: " +
                   recovered);
        _writable = false;
        return false;
    }
    Log::Error("the preference file " + Quoted(_path) + " is damaged (" + problem + "); kept as " +
               Quoted(aside) + "; " + recovered);
    return true;
}

// Runs one read, change and write under the lock. Returns true if the file holds the result, also
// when nothing had to be written. On false the change is not in _values either. A null change
// repairs a damaged file and otherwise just takes over its content.
bool FilePreferenceStore::Transact(const std::function<void(Values&)>& change) {
    if (!_writable) {
        Log::Error("preferences are not written: " + Quoted(_path) + " could not be read");
        return false;
    }
    FileLock lock(LockPath(_path));
    if (!lock.Held()) {
        Log::Error("preferences are not written: " + lock.Error());
        // A damaged file found at start or on a refresh: what can be recovered is read all the
        // same, and nothing is written (nor set aside) without the lock.
        FileRead<FileId> read = ReadPreferenceFile<FileId>(_path);
        Values values;
        std::string problem = read.problem;
        bool crlf = false;
        // Applies to repair calls with damaged or oversized content. A text that decodes needs no
        // recovery, and with a real change the values in memory are left as they are.
        if (!change && (read.kind == ReadKind::Text || read.kind == ReadKind::TooBig) &&
            !(read.kind == ReadKind::Text && DecodeFile(read.text, values, problem, crlf))) {
            Recover(read.kind == ReadKind::Text ? read.text : "", problem, values, false);
            _values = std::move(values);
        }
        return false;
    }
    // Has to come after the lock is held, or it could delete the temporary another copy is about
    // to rename.
    RemoveStaleTemporaries(_path);
    FileRead<FileId> read = ReadPreferenceFile<FileId>(_path);
    Values base;
    bool recovered = false;
    switch (read.kind) {
        case ReadKind::Missing:
            // The file vanished or was never made, so what this copy holds is the best content
            // known and is written back along with the change.
            base = _values;
            break;
        case ReadKind::Text:
        case ReadKind::TooBig: {
            std::string problem = read.problem;
            bool crlf = false;
            // The file's content, not _values, becomes the base, so keys that other copies wrote
            // since the last read are kept.
            if (read.kind == ReadKind::Text && DecodeFile(read.text, base, problem, crlf)) {
                _seen = read.id;
                break;
            }
            // An oversized file was not read, so there are no lines to salvage and recovery rests
            // on the previous generation.
            if (read.kind == ReadKind::TooBig)
                read.text.clear();
            bool setAside = Recover(read.text, problem, base);
            // What this copy held keeps its place where the file lost it.
            for (const auto& [key, value] : _values) {
                // Both values must pass salvageable before merging, so merge never sees one it was
                // not made for. Without the rules the recovered value wins.
                auto it = base.find(key);
                if (it == base.end())
                    base.emplace(key, value);
                else if (_rules.merge && _rules.salvageable && _rules.salvageable(key, value) &&
                         _rules.salvageable(key, it->second))
                    it->second = _rules.merge(key, it->second, value);
            }
            if (!setAside) {
                // The damaged file still occupies the path, so nothing may be saved; the recovered
                // values serve for reading and the change is not applied.
                _values = std::move(base);
                return false;
            }
            recovered = true;
            break;
        }
        case ReadKind::NotRegular:
        case ReadKind::Failed:
            Log::Error("preferences are not written: cannot read " + Quoted(_path) + ": " +
                       read.problem);
            return false;
    }
    // The change works on a copy so that base is still there for the comparison below and as the
    // fallback when saving fails.
    Values next = base;
    if (change)
        change(next);
    // Skips the write when the file already says the same, as when a key is set to its current
    // value. A missing file is written even if unchanged, and recovered values must be, because
    // the damaged file has been moved away.
    if (!recovered && (next == base && read.kind == ReadKind::Text)) {
        _values = std::move(base);
        return true;
    }
    // The old text is passed on to become the previous generation only if it decoded. After a
    // recovery null is passed, so damaged text cannot overwrite the good previous generation.
    if (!Save(next, read.kind == ReadKind::Text && !recovered ? &read.text : nullptr)) {
        // Memory goes back to what was found, without the change. After a recovery the path is now
        // empty, so the next Transact starts from these values and tries again.
        _values = std::move(base);
        return false;
    }
    _values = std::move(next);
    return true;
}

bool FilePreferenceStore::Save(const Values& values, const std::string* replaced) {
    std::string error, previousError;
    // Written before the main file, which stays in place meanwhile, so an interruption between the
    // two leaves both readable. The folder is not flushed here, since the second ReplaceFile
    // flushes the same one. Failure is merely warned about later.
    if (replaced)
        ReplaceFile(_path, PreviousPath(_path), *replaced, false, previousError);
    WriteResult result = ReplaceFile(_path, _path, Encode(values), true, error);
    if (result == WriteResult::NotWritten) {
        Log::Error("preferences are not written: " + error);
        return false;
    }
    if (!previousError.empty())
        Log::Warning("the previous generation of the preferences is not kept: " + previousError);
    // The rename has happened: the new content is the file now, whatever the folder's flush.
    if (result == WriteResult::Unsure)
        Log::Warning("preferences are written, but " + error +
                     "; a crash before the system writes it might bring back the previous content");
    // Still under Transact's lock, so this is the identity of the file just written, and Refresh
    // does not take this store's own write for a foreign one.
    struct stat info;
    if (::stat(_path.c_str(), &info) == 0)
        _seen = IdOf<FileId>(info);
    return true;
}

// Picks up changes made by other copies. Costs one stat when the identity equals _seen; returns
// true just when the values differ from before, not whenever the file was rewritten.
bool FilePreferenceStore::Refresh() {
    struct stat info;
    if (!_writable || ::stat(_path.c_str(), &info) != 0 || IdOf<FileId>(info) == _seen)
        return false;
    FileRead<FileId> read = ReadPreferenceFile<FileId>(_path);
    if (read.kind != ReadKind::Text)
        return false;
    Values values;
    std::string problem;
    bool crlf = false;
    if (DecodeFile(read.text, values, problem, crlf)) {
        // Takes the identity from the descriptor that was read, since the file may have been
        // replaced again after the stat above.
        _seen = read.id;
        if (values == _values)
            return false;
        _values = std::move(values);
        return true;
    }
    // Transact replaces _values when it repairs the file, so a copy is needed to tell whether
    // anything changed. Its own result says whether the file is in order, which is a different
    // question.
    const Values before = _values;
    Transact(nullptr);
    return _values != before;
}

// Answers from memory without touching the disk; another copy's write shows up after Refresh or
// after this store's next successful write.
std::optional<std::string> FilePreferenceStore::GetString(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

bool FilePreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Transact(
        [&](Values& values) { values.insert_or_assign(std::string(key), std::string(value)); });
}

// Deleting a key that is not there leaves the values equal, so an existing intact file is not
// rewritten and the result is true.
bool FilePreferenceStore::DeleteKey(std::string_view key) {
    return Transact([&](Values& values) {
        if (auto it = values.find(key); it != values.end())
            values.erase(it);
    });
}

// The change sees the value read under the lock, so updates from several copies add up: with "4"
// stored, one copy makes it "5" and the next gets "5" and makes it "6". It must not write to this
// store itself, as the nested call would open the lock file anew and wait for the lock its caller
// holds. Returns nothing if the result was not written.
std::optional<std::string> FilePreferenceStore::UpdateString(std::string_view key,
                                                             const Change& change) {
    std::string stored;
    bool ok = Transact([&](Values& values) {
        auto it = values.find(key);
        stored = change(it == values.end() ? std::nullopt : std::optional<std::string>(it->second));
        values.insert_or_assign(std::string(key), stored);
    });
    if (!ok)
        return std::nullopt;
    return stored;
}

// Lists the keys held in memory, as copies that stay valid when the store changes later.
std::vector<std::string> FilePreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_values.size());
    for (const auto& [key, value] : _values)
        keys.push_back(key);
    return keys;
}

// With HOME=/home/u and no usable XDG_DATA_HOME this gives /home/u/.local/share/clinic/prefs.txt.
// It creates the folder but not the file, and returns an empty text when there is no place for
// one, which the caller must check.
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
    // A folder that already exists is not an error, so this can run at each start.
    fs::create_directories(folder, error);
    if (error) {
        Log::Error("cannot make the folder \"" + folder.string() + "\": " + error.message() +
                   "; preferences have no file");
        return {};
    }
    return (folder / "prefs.txt").string();
}

}  // namespace Platform
