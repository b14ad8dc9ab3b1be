#pragma once
// The preference store kept in one file, durable at every write.
//
// File format (UTF-8 text, '\n' line ends):
//   clinic-prefs 1                  magic and format version
//   key<TAB>value                   one line per entry, sorted by key; in both key and value a
//                                   tab, a line end and a backslash are written as a backslash
//                                   followed by t, n or another backslash
//   end <count> <crc>               the number of entries and the CRC-32 (8 hex digits) of
//                                   every byte before this line
// The last line makes a cut-short or altered file detectable. A file whose lines end in CRLF (an
// editor or a copy between systems) reads as if they ended in LF.
//
// Several copies of the program may share the file (two windows; in the browser, two tabs). Every
// write happens under an advisory lock on "<path>.lock" and first reads the file again, so that a
// write changes only its own key and keeps what the other copies stored; UpdateString merges a
// key's value with the one stored. Each write goes through a temporary file of its own beside the
// file ("<path>.tmp-XXXXXX", created exclusively, never through a link), flushed to the disk and
// renamed over it, then the folder is flushed: a crash at any instant leaves the old or the new
// content. Before the rename, the content being replaced is kept as "<path>.previous" (the
// second generation), from which a damaged file is recovered.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Preferences.h"

namespace Platform {

class FilePreferenceStore : public PreferenceStore {
public:
    // What the store knows about the values it keeps, to recover them from a damaged file.
    struct ValueRules {
        // True for a value that may be taken from a damaged file (one whose form shows it whole).
        std::function<bool(std::string_view key, std::string_view value)> salvageable;
        // One value holding everything of both, `older` first.
        std::function<std::string(std::string_view key, std::string_view older,
                                  std::string_view newer)>
            merge;
    };

    // Reads the file at `path`; a path that is a symbolic link is followed, and the store keeps
    // the link: it writes beside the link's target. A missing file is an empty store (or, when
    // only "<path>.previous" is left, that generation's values). A damaged file (or one of a
    // layout or version not known) is renamed to "<path>.damaged-<n>" (never deleted) and the
    // store starts from "<path>.previous" if it reads clean, merged with every line of the damaged
    // file that still parses and whose value `rules` call salvageable; the result is written
    // back at once and the log names what came from where. A file that cannot be read, is not a
    // regular file, or cannot be set aside is left alone: the store refuses every write then.
    explicit FilePreferenceStore(std::string path, ValueRules rules = {});

    // Empty when `path` may be a preference file (missing, a regular file or a link to one), else
    // why not ("is a folder"): for the command line to refuse it before anything is opened.
    static std::string PathProblem(const std::string& path);

    // The per-user preference file of the app: $XDG_DATA_HOME/clinic/prefs.txt, or
    // ~/.local/share/clinic/prefs.txt without it; the folders are made as needed. Empty (and
    // logged) when there is no home folder or the folders cannot be made.
    static std::string UserDataPath();

    std::optional<std::string> GetString(std::string_view key) const override;
    // All three write the whole file, under the lock and over what the file holds now, before
    // they return; false or none (memory holds what the file holds, logged) when the file could
    // not be written.
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    std::optional<std::string> UpdateString(std::string_view key, const Change& change) override;
    std::vector<std::string> Keys() const override;
    // Reads the file again when it is no longer the one this store last read or wrote.
    bool Refresh() override;

    // The file written: the link's target when the path given was a link.
    const std::string& Path() const { return _path; }
    // False when writes are refused (see the constructor).
    bool Writable() const { return _writable; }

    // Tests: makes flushing the folder after a rename fail, as some file systems do.
    static void FailFolderFlushForTesting(bool fail);

private:
    using Values = std::map<std::string, std::string, std::less<>>;
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modified = 0, changed = 0;  // nanoseconds
        bool operator==(const FileId&) const = default;
    };
    void Load();
    // Under the lock: reads the file, applies `change` (none: only recover a damaged file) and
    // writes the result.
    bool Transact(const std::function<void(Values&)>& change);
    // Sets the damaged `text` aside (unless `setAside` is false) and rebuilds the values from the
    // second generation and what of `text` survives; false when the file was not set aside, and
    // writes are refused from then on.
    bool Recover(const std::string& text, const std::string& problem, Values& values,
                 bool setAside = true);
    std::string SetAside(const std::string& problem);
    // Writes `values` as the whole file, the bytes it replaces (if any) kept as the second
    // generation first; true once it is in place.
    bool Save(const Values& values, const std::string* replaced);

    std::string _path;
    ValueRules _rules;
    Values _values;
    FileId _seen;  // the file as last read or written
    bool _writable = true;
};

}  // namespace Platform
