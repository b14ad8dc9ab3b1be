#pragma once
// The preference store: text values by key.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    // Stores the value; returns false when the store could not keep it (nothing changed then).
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual std::vector<std::string> Keys() const = 0;
    bool HasKey(std::string_view key) const { return GetString(key).has_value(); }

    // Stores change(value stored now) under `key`, where "now" is read afresh from where the
    // store keeps its values, under the lock every copy of the program sharing them honours: a
    // value that must only grow (a list of unlocks) is merged this way rather than replaced.
    // Returns the value stored, or none when the store could not keep it (nothing changed then).
    using Change = std::function<std::string(const std::optional<std::string>& stored)>;
    virtual std::optional<std::string> UpdateString(std::string_view key, const Change& change) {
        std::string value = change(GetString(key));
        if (!SetString(key, value))
            return std::nullopt;
        return value;
    }
    // Takes in what another copy of the program stored since this store last looked. Runs once
    // a frame (cheap when nothing changed); true when any value changed.
    virtual bool Refresh() { return false; }
};

// Kept in memory only (tests, headless runs without --prefs).
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<std::string> GetString(std::string_view key) const override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    std::vector<std::string> Keys() const override;
    // Makes every later write fail (tests of refused writes).
    void SetRefuseWrites(bool refuse) { _refuse = refuse; }

private:
    std::map<std::string, std::string, std::less<>> _values;
    bool _refuse = false;
};

}  // namespace Platform
