/*
 * Keeps text values in an ordered map in memory, so keys are listed in sorted order and nothing
 * outlives the object.
 */
#include "platform/core/Preferences.h"

namespace Platform {

std::optional<std::string> MemoryPreferenceStore::GetString(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

bool MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (_refuse)
        return false;
    _values.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool MemoryPreferenceStore::DeleteKey(std::string_view key) {
    if (_refuse)
        return false;
    // Deleting an absent key still succeeds; false means only that writes are being refused.
    auto it = _values.find(key);
    if (it != _values.end())
        _values.erase(it);
    return true;
}

std::vector<std::string> MemoryPreferenceStore::Keys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : _values)
        keys.push_back(k);
    return keys;
}

}  // namespace Platform
