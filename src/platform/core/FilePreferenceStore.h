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
// The last line makes a cut-short or altered file detectable. Every write replaces the whole file
// atomically (a temporary file beside it, flushed to the disk, renamed over it, the folder
// flushed), so a crash at any instant leaves either the old or the new content.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Preferences.h"

namespace Platform {

class FilePreferenceStore : public PreferenceStore {
public:
    // Reads the file at `path`. A missing file is an empty store. A damaged file is renamed to
    // "<path>.damaged-<n>" (never deleted), logged as an error naming both files, and the store
    // starts empty. A file that cannot be read (or set aside) is left alone: the store starts
    // empty and refuses every write, so that nothing in that file is overwritten.
    explicit FilePreferenceStore(std::string path);

    // The per-user preference file of the app: $XDG_DATA_HOME/clinic/prefs.txt, or
    // ~/.local/share/clinic/prefs.txt without it; the folders are made as needed. Empty (and
    // logged) when there is no home folder or the folders cannot be made.
    static std::string UserDataPath();

    std::optional<std::string> GetString(std::string_view key) const override;
    // Both write the whole file before they return; false (memory and file unchanged, logged)
    // when the file could not be written.
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    std::vector<std::string> Keys() const override;

    const std::string& Path() const { return _path; }
    // False when writes are refused (see the constructor).
    bool Writable() const { return _writable; }

private:
    using Values = std::map<std::string, std::string, std::less<>>;
    void Load();
    void SetAside(const std::string& problem);
    // Writes `values` as the whole file; true once it is on the disk.
    bool Save(const Values& values);

    std::string _path;
    Values _values;
    bool _writable = true;
};

}  // namespace Platform
