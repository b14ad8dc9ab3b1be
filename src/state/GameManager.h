#pragma once
// What the app remembers while the player moves between scenes: the selected game and patient,
// and per game the unlocked patients and plasters, which are stored and survive restarts.
//
// One service for the whole run: the first GameManager created becomes Instance and survives
// scene loads; a copy in a later scene destroys its own object, so the first one keeps its state.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/FilePreferenceStore.h"
#include "platform/core/Instance.h"
#include "platform/core/Object.h"
#include "platform/core/Preferences.h"
#include "state/Game.h"

namespace Quenby {

class GameManager : public Platform::Component, public Platform::SingleInstance<GameManager> {
    CLINIC_COMPONENT(GameManager)
public:
    using IndexList = std::vector<int>;

    // The selected game's own lists (the very objects, not copies): an unlock shows here at once.
    // Until the game is first set they point at an empty list of no game.
    std::shared_ptr<IndexList> unlockedPatientIndexes = std::make_shared<IndexList>();
    std::shared_ptr<IndexList> unlockedPlasterIndexes = std::make_shared<IndexList>();
    // The patient chosen in the patient selection; the Quenby stage's template index.
    int selectedPatientIndex = 0;
    // Set when a scene change behind the loading overlay starts; the next scene plays the
    // overlay's departure. Never cleared.
    bool playLoadingDepart = false;
    // Never changed by code.
    bool playCharacterUnlockAnimation = false;

    Common::Game SelectedGameToPlay() const { return _selectedGameToPlay; }
    // Stores the game and points the public lists at its lists (Pellan leaves them as they are).
    void SetSelectedGameToPlay(Common::Game game);

    // Appends selectedPatientIndex to the selected game's patient list and stores the whole list.
    void NewCharacterUnlocked();
    // Appends the plaster number to the selected game's plaster list and stores the whole list.
    void NewPlasterUnlocked(int selectedPlasterIndex);

    void VisitFields(Platform::FieldVisitor& v) override;
    // "SetSelectedGameToPlay" (int), "NewCharacterUnlocked", "NewPlasterUnlocked" (int).
    void VisitOperations(Platform::OperationVisitor& v) override;

    static constexpr std::string_view QuenbyCharacterKey = "QuenbyUnlockedCharacterIndexes";
    static constexpr std::string_view QuenbyPlasterKey = "QuenbyUnlockedPlasterIndexes";
    static constexpr std::string_view TavrelCharacterKey = "TavrelUnlockedCharacterIndexes";
    static constexpr std::string_view TavrelPlasterKey = "TavrelUnlockedPlasterIndexes";

    // What a preference file may recover of this service's keys from a damaged copy: a line of
    // one of the four keys whose value is a whole integer array, merged into the list kept.
    static Platform::FilePreferenceStore::ValueRules PreferenceRules();

protected:
    void OnCreated() override;
    // Reads the four stored lists.
    void BeforeFirstFrame() override;
    // Takes in the unlocks another copy of the program stored (another window or browser tab).
    void EachFrame() override;

private:
    // Appends and stores the list under `key`, then every list whose last write failed (a full or
    // read-only disk): the first write that succeeds again takes every unlock of the run along.
    // Each write merges with what is stored, so the lists only grow.
    void Append(IndexList& list, int index, Platform::PreferenceStore& store, std::string_view key);
    // Writes the lists of _unsavedKeys, each merged with its stored list, until one fails.
    void WriteUnsaved(Platform::PreferenceStore& store);
    // Adds to each list what the store holds beyond it; a list holding more than the store goes
    // to _unsavedKeys.
    void TakeInStored(const Platform::PreferenceStore& store);
    IndexList& ListOf(std::string_view key);

    Common::Game _selectedGameToPlay = Common::Game::Quenby;
    std::shared_ptr<IndexList> _quenbyUnlockedCharacterIndexes = std::make_shared<IndexList>();
    std::shared_ptr<IndexList> _tavrelUnlockedCharacterIndexes = std::make_shared<IndexList>();
    std::shared_ptr<IndexList> _quenbyUnlockedPlasterIndexes = std::make_shared<IndexList>();
    std::shared_ptr<IndexList> _tavrelUnlockedPlasterIndexes = std::make_shared<IndexList>();
    std::vector<std::string_view> _unsavedKeys;  // the keys above whose stored list is behind
};

}  // namespace Quenby
