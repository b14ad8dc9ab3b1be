/*
 * Checks how the state service loads the unlock lists from the preferences and writes them back on
 * an unlock. Tests that need stored values put them in first, because Start() runs the first
 * frame, where the service reads its keys. After that a test selects a game, unlocks something,
 * and compares the public lists or the Base64 text in the store. The public lists are shared
 * pointers that move with the selected game, so several tests compare the pointers as well as the
 * contents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Log.h"
#include "state/GameManager.h"

using Common::Game;
using Quenby::GameManager;

namespace {

// A state service in an empty scene; stored values are put in before its first frame.
struct GameManagerTest : ::testing::Test {
    Testing::TestWorld t;
    // Must stay declared below t: members are initialised in declaration order, and this one is
    // made from t.
    GameManager& state = t.Make("State").AddComponent<GameManager>();

    void Start() { t.Frames(1); }
    std::optional<std::string> Stored(std::string_view key) {
        return t.world.Prefs().GetString(key);
    }
    // The order matters: the selected game decides which list and key receive the unlock, and
    // NewCharacterUnlocked() takes no argument but reads selectedPatientIndex.
    void Unlock(Game game, int patient) {
        state.SetSelectedGameToPlay(game);
        state.selectedPatientIndex = patient;
        state.NewCharacterUnlocked();
    }
};

TEST_F(GameManagerTest, FirstStartHasFourEmptyListsAndStoresNothing) {
    Start();
    for (Game game : {Game::Quenby, Game::Tavrel}) {
        state.SetSelectedGameToPlay(game);
        EXPECT_TRUE(state.unlockedPatientIndexes->empty());
        EXPECT_TRUE(state.unlockedPlasterIndexes->empty());
    }
    EXPECT_TRUE(t.world.Prefs().Keys().empty());
}

TEST_F(GameManagerTest, ReadsEachKeyAtStartAndADamagedOneDoesNotStopTheOthers) {
    auto& prefs = t.world.Prefs();
    prefs.SetString(GameManager::QuenbyCharacterKey, "AQQAAAA=");  // 4
    // Neither % nor - is in the standard Base64 alphabet, so this value cannot be decoded.
    prefs.SetString(GameManager::QuenbyPlasterKey, "%%not-base64%%");
    prefs.SetString(GameManager::TavrelCharacterKey, "AQUAAAAGAAAA");  // 5, 6
    prefs.SetString(GameManager::TavrelPlasterKey, "AQcAAAA=");        // 7
    // Has to exist before Start(), since the error is logged while the first frame reads the keys.
    Platform::LogCapture log;
    Start();

    EXPECT_EQ(log.Count("Corrupt preference file for QuenbyUnlockedPlasterIndexes"), 1u);
    state.SetSelectedGameToPlay(Game::Quenby);
    EXPECT_EQ(*state.unlockedPatientIndexes, (std::vector<int>{4}));
    EXPECT_TRUE(state.unlockedPlasterIndexes->empty());
    state.SetSelectedGameToPlay(Game::Tavrel);
    EXPECT_EQ(*state.unlockedPatientIndexes, (std::vector<int>{5, 6}));
    EXPECT_EQ(*state.unlockedPlasterIndexes, (std::vector<int>{7}));

    // The next unlock replaces the damaged value with a correct list of one entry.
    state.SetSelectedGameToPlay(Game::Quenby);
    state.NewPlasterUnlocked(3);
    EXPECT_EQ(Stored(GameManager::QuenbyPlasterKey), "AQMAAAA=");
}

TEST_F(GameManagerTest, UnlocksAreStoredWholeInUnlockOrderUnderTheGamesOwnKeys) {
    Start();
    Unlock(Game::Quenby, 3);
    Unlock(Game::Quenby, 2);
    // The whole list is rewritten on an unlock. The text decodes to 01, 03 00 00 00, 02 00 00 00:
    // the kind byte, then 3 and 2.
    EXPECT_EQ(Stored(GameManager::QuenbyCharacterKey), "AQMAAAACAAAA");
    EXPECT_FALSE(Stored(GameManager::TavrelCharacterKey));
    EXPECT_FALSE(Stored(GameManager::TavrelPlasterKey));

    state.SetSelectedGameToPlay(Game::Tavrel);
    state.NewPlasterUnlocked(3);
    state.NewPlasterUnlocked(3);  // kept twice: the lists are never de-duplicated
    EXPECT_EQ(*state.unlockedPlasterIndexes, (std::vector<int>{3, 3}));
    EXPECT_EQ(Stored(GameManager::TavrelPlasterKey), "AQMAAAADAAAA");
    EXPECT_FALSE(Stored(GameManager::QuenbyPlasterKey));
    EXPECT_EQ(Stored(GameManager::QuenbyCharacterKey), "AQMAAAACAAAA");
}

TEST_F(GameManagerTest, PublicListsAreTheSelectedGamesOwnListObjects) {
    Start();
    // Taken before a game is selected, so it belongs to neither game's list.
    auto unconnected = state.unlockedPatientIndexes;
    state.SetSelectedGameToPlay(Game::Quenby);
    auto quenby = state.unlockedPatientIndexes;
    auto quenbyPlasters = state.unlockedPlasterIndexes;
    EXPECT_NE(quenby, unconnected);

    state.selectedPatientIndex = 3;
    state.NewCharacterUnlocked();
    EXPECT_EQ(*quenby, (std::vector<int>{3}));  // seen through the alias at once

    state.SetSelectedGameToPlay(Game::Tavrel);
    EXPECT_NE(state.unlockedPatientIndexes, quenby);
    EXPECT_NE(state.unlockedPlasterIndexes, quenbyPlasters);
    EXPECT_TRUE(state.unlockedPatientIndexes->empty());
    state.selectedPatientIndex = 5;
    state.NewCharacterUnlocked();

    // Coming back must give the same list object, not an equal copy, or a holder of the earlier
    // pointer would miss later unlocks.
    state.SetSelectedGameToPlay(Game::Quenby);
    EXPECT_EQ(state.unlockedPatientIndexes, quenby);
    EXPECT_EQ(state.unlockedPlasterIndexes, quenbyPlasters);
    EXPECT_EQ(*state.unlockedPatientIndexes, (std::vector<int>{3}));
}

// Here the game is selected before the stored values are read. Reading must therefore reach the
// list the public pointer already shows, or the test would see an empty list instead of 4.
TEST_F(GameManagerTest, ListsSetBeforeTheFirstFrameStayConnectedAfterReading) {
    t.world.Prefs().SetString(GameManager::TavrelCharacterKey, "AQQAAAA=");
    state.SetSelectedGameToPlay(Game::Tavrel);
    Start();
    EXPECT_EQ(*state.unlockedPatientIndexes, (std::vector<int>{4}));
}

TEST_F(GameManagerTest, PellanChangesNothingAndStoresNothing) {
    Start();
    state.SetSelectedGameToPlay(Game::Tavrel);
    auto patients = state.unlockedPatientIndexes;
    auto plasters = state.unlockedPlasterIndexes;

    // Pellan is reported as selected, but the public pointers stay on Tavrel's lists. The unlocks
    // below must be dropped, not added to those lists.
    state.SetSelectedGameToPlay(Game::Pellan);
    EXPECT_EQ(state.SelectedGameToPlay(), Game::Pellan);
    EXPECT_EQ(state.unlockedPatientIndexes, patients);
    EXPECT_EQ(state.unlockedPlasterIndexes, plasters);
    state.selectedPatientIndex = 4;
    state.NewCharacterUnlocked();
    state.NewPlasterUnlocked(2);
    EXPECT_TRUE(patients->empty());
    EXPECT_TRUE(plasters->empty());
    EXPECT_TRUE(t.world.Prefs().Keys().empty());
}

}  // namespace
