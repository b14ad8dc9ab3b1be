/*
 * Keeps the unlocked patients and plasters of two games in four lists and reconciles them with the
 * preference store. An unlock goes into its list first, then its key is queued in _unsavedKeys and
 * written; a key leaves the queue only after a successful merge. Changes found in the store are
 * united with the lists, so neither side's entries are dropped. The public list fields point at
 * the lists of the game selected last, which lets readers see later changes without asking again.
 */
#include "state/GameManager.h"

#include <algorithm>

#include "platform/core/World.h"
#include "state/PreferenceArrays.h"

namespace Quenby {

// The public fields are pointed at the game's own list objects, not at copies. A value without a
// case, such as Pellan, is remembered but leaves the fields where they were, and the unlock
// methods then do nothing.
void GameManager::SetSelectedGameToPlay(Common::Game game) {
    _selectedGameToPlay = game;
    switch (game) {
        case Common::Game::Tavrel:
            unlockedPatientIndexes = _tavrelUnlockedCharacterIndexes;
            unlockedPlasterIndexes = _tavrelUnlockedPlasterIndexes;
            break;
        case Common::Game::Quenby:
            unlockedPatientIndexes = _quenbyUnlockedCharacterIndexes;
            unlockedPlasterIndexes = _quenbyUnlockedPlasterIndexes;
            break;
        default:
            break;
    }
}

// Takes the index from selectedPatientIndex, which the caller must have set beforehand;
// NewPlasterUnlocked gets its index as an argument instead.
void GameManager::NewCharacterUnlocked() {
    auto& store = GetWorld().Prefs();
    switch (_selectedGameToPlay) {
        case Common::Game::Quenby:
            Append(*_quenbyUnlockedCharacterIndexes, selectedPatientIndex, store,
                   QuenbyCharacterKey);
            break;
        case Common::Game::Tavrel:
            Append(*_tavrelUnlockedCharacterIndexes, selectedPatientIndex, store,
                   TavrelCharacterKey);
            break;
        default:
            break;
    }
}

void GameManager::NewPlasterUnlocked(int selectedPlasterIndex) {
    auto& store = GetWorld().Prefs();
    switch (_selectedGameToPlay) {
        case Common::Game::Quenby:
            Append(*_quenbyUnlockedPlasterIndexes, selectedPlasterIndex, store, QuenbyPlasterKey);
            break;
        case Common::Game::Tavrel:
            Append(*_tavrelUnlockedPlasterIndexes, selectedPlasterIndex, store, TavrelPlasterKey);
            break;
        default:
            break;
    }
}

void GameManager::VisitFields(Platform::FieldVisitor& v) {
    Platform::Describe(v, "selectedPatientIndex", selectedPatientIndex);
}

void GameManager::VisitOperations(Platform::OperationVisitor& v) {
    // The number is cast unchecked: 0 is Quenby, 1 is Tavrel, and others end in the default
    // branch.
    Platform::Operation(v, "SetSelectedGameToPlay", [this](int game) {
        SetSelectedGameToPlay(static_cast<Common::Game>(game));
    });
    Platform::Operation(v, "NewCharacterUnlocked", [this] { NewCharacterUnlocked(); });
    Platform::Operation(v, "NewPlasterUnlocked", [this](int index) { NewPlasterUnlocked(index); });
}

void GameManager::OnCreated() {
    ClaimService(*this);
}

void GameManager::BeforeFirstFrame() {
    // The contents are replaced, not the list objects, so that lists the public fields already
    // point at stay the game's own.
    const auto& store = GetWorld().Prefs();
    using Serialization::PreferenceArrays;
    *_quenbyUnlockedCharacterIndexes =
        PreferenceArrays::GetIntArray(store, QuenbyCharacterKey, 0, 0);
    *_tavrelUnlockedCharacterIndexes =
        PreferenceArrays::GetIntArray(store, TavrelCharacterKey, 0, 0);
    *_quenbyUnlockedPlasterIndexes = PreferenceArrays::GetIntArray(store, QuenbyPlasterKey, 0, 0);
    *_tavrelUnlockedPlasterIndexes = PreferenceArrays::GetIntArray(store, TavrelPlasterKey, 0, 0);
}

void GameManager::EachFrame() {
    auto& store = GetWorld().Prefs();
    if (!store.Refresh())
        return;
    // This order matters: taking in the store can queue keys whose lists hold more than the file,
    // and the write then handles them in the same frame.
    TakeInStored(store);
    WriteUnsaved(store);
}

// The list passed must be the one ListOf returns for the key, since WriteUnsaved looks it up again
// by key.
void GameManager::Append(IndexList& list, int index, Platform::PreferenceStore& store,
                         std::string_view key) {
    list.push_back(index);
    // A refused write (logged by the store) leaves the unlock in the list for this run, and the
    // key waits for the next write that succeeds.
    if (std::find(_unsavedKeys.begin(), _unsavedKeys.end(), key) == _unsavedKeys.end())
        _unsavedKeys.push_back(key);
    WriteUnsaved(store);
    // The write read the file again: other copies' unlocks of the other lists come in too.
    TakeInStored(store);
}

void GameManager::WriteUnsaved(Platform::PreferenceStore& store) {
    using Serialization::PreferenceArrays;
    // The iterator moves on only by erasing, so each pass either finishes a key or leaves the
    // loop.
    for (auto it = _unsavedKeys.begin(); it != _unsavedKeys.end();) {
        IndexList& list = ListOf(*it);
        std::optional<std::vector<std::int32_t>> stored =
            PreferenceArrays::MergeIntArray(store, *it, list);
        // A failed merge keeps this key and those behind it queued for a later call.
        if (!stored)
            break;
        // The merged result may hold entries another copy stored, so it is united with the list
        // instead of being discarded.
        list = PreferenceArrays::Union(*stored, list);
        it = _unsavedKeys.erase(it);
    }
}

void GameManager::TakeInStored(const Platform::PreferenceStore& store) {
    using Serialization::PreferenceArrays;
    for (std::string_view key :
         {QuenbyCharacterKey, TavrelCharacterKey, QuenbyPlasterKey, TavrelPlasterKey}) {
        // A missing or unreadable value counts as an empty list, so a list with entries gets its
        // key queued and the value is written anew.
        const std::optional<std::string> text = store.GetString(key);
        const std::vector<std::int32_t> stored =
            (text ? PreferenceArrays::ParseIntArray(*text) : std::nullopt)
                .value_or(std::vector<std::int32_t>{});
        IndexList& list = ListOf(key);
        IndexList all = PreferenceArrays::Union(stored, list);
        // Stored {0, 1} and list {0, 2} unite to three entries, more than either, so the key is
        // queued and the list replaced. Stored {0, 1, 3} with list {0, 1} only replaces the list.
        if (all.size() != stored.size() &&
            std::find(_unsavedKeys.begin(), _unsavedKeys.end(), key) == _unsavedKeys.end())
            _unsavedKeys.push_back(key);
        // Comes last because it moves from the union, whose size the test above still needs.
        if (all.size() != list.size())
            list = std::move(all);
    }
}

// An unknown key falls through to the Tavrel plaster list, so callers must pass one of the four
// keys. A further key needs a branch here and a place in TakeInStored and PreferenceRules.
GameManager::IndexList& GameManager::ListOf(std::string_view key) {
    if (key == QuenbyCharacterKey)
        return *_quenbyUnlockedCharacterIndexes;
    if (key == TavrelCharacterKey)
        return *_tavrelUnlockedCharacterIndexes;
    if (key == QuenbyPlasterKey)
        return *_quenbyUnlockedPlasterIndexes;
    return *_tavrelUnlockedPlasterIndexes;
}

Platform::FilePreferenceStore::ValueRules GameManager::PreferenceRules() {
    using Serialization::PreferenceArrays;
    // The lambdas capture nothing, so the rules do not depend on a living GameManager.
    Platform::FilePreferenceStore::ValueRules rules;
    rules.salvageable = [](std::string_view key, std::string_view value) {
        return (key == QuenbyCharacterKey || key == TavrelCharacterKey || key == QuenbyPlasterKey ||
                key == TavrelPlasterKey) &&
               PreferenceArrays::ParseIntArray(value).has_value();
    };
    // When both values parse, the result is their union: {0, 1} and {0, 2} keep both 1 and 2.
    // Otherwise the newer text wins only if it parses; if neither does, the older one stays.
    rules.merge = [](std::string_view, std::string_view older, std::string_view newer) {
        auto a = PreferenceArrays::ParseIntArray(older), b = PreferenceArrays::ParseIntArray(newer);
        if (!a || !b)
            return std::string(b ? newer : older);
        return PreferenceArrays::EncodeIntArray(PreferenceArrays::Union(*a, *b));
    };
    return rules;
}

}  // namespace Quenby
