/*
 * Plays a two-piece bone puzzle with a simulated pointer, from opening the popup to the X-ray tool
 * finishing. PuzzleScene wires the puzzle to its pieces, their places, the close button and the
 * tool's icon; a test opens it, carries pieces and then reads parents, positions and recorded
 * events. Reading the events also uses them up, so a bare Events() call drops what came before the
 * part under test. Much of the behaviour is timed, and the waits are chosen to fall just before or
 * after each delay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "quenby/minigames/BonePuzzle/BonePart.h"
#include "quenby/minigames/BonePuzzle/BonesPuzzleGameManager.h"
#include "quenby/tools/Rendgen.h"
#include "stage/ToolScene.h"

using namespace Platform;
using Common::MainStage::Item::Base::ItemDrag;
using Quenby::MainStage::Item::Rendgen;
using Quenby::Popups::MiniGames::BonePuzzle::BonePart;
using Quenby::Popups::MiniGames::BonePuzzle::BonesPuzzleGameManager;

namespace {

// The X-ray on tray slot 0 with the mended bones' holder on its icon, and a puzzle popup of two
// pieces (left, index 0 and 1) and their places (right), the places in the opposite order.
struct PuzzleScene : Testing::ToolScene {
    Rendgen* xray = nullptr;
    SceneObject* popup = nullptr;
    BonesPuzzleGameManager* puzzle = nullptr;
    // Both lists are in bone order, so pieces[i] belongs on places[i].
    std::vector<BonePart*> pieces, places;
    // A piece at home is a child of this row; a match moves it under placeRow.
    SceneObject* pieceRow = nullptr;
    SceneObject* placeRow = nullptr;
    // The innermost object of the icon. Its children, one per bone, are inactive until the puzzle
    // is solved.
    SceneObject* holder = nullptr;
    Button* close = nullptr;

    PuzzleScene() {
        audio->boneMatchSound = Clip("BoneMatchedSound");
        audio->bigParticleSound = Clip("BigParticle");
        popup = &Popup(*canvas, "BonePuzzle", {0, 1600});
        puzzle = &popup->AddComponent<BonesPuzzleGameManager>();
        pieceRow = &t.Make("Pieces", popup);
        placeRow = &t.Make("Places", popup);
        for (int i = 0; i < 2; ++i) {
            SceneObject& piece = t.Make("Piece" + std::to_string(i), pieceRow);
            // Piece 0 is at y 150 and piece 1 at -150, while place 0 is at -150 and place 1 at
            // 150. Straight across from each piece is thus the wrong place.
            piece.SetLocalPosition({-300, 150.0f - 300 * i, 0});
            piece.AddComponent<Image>();
            // The reopening test reads this 30 back, to see that a matched piece regains its
            // speed.
            piece.AddComponent<ItemDrag>().draggingSpeed = 30;
            piece.AddComponent<ContactArea>().size = {60, 60};
            BonePart& part = piece.AddComponent<BonePart>();
            part.part = true;
            part.boneIndex = i;
            pieces.push_back(&part);
            puzzle->boneParts.push_back(&piece);

            SceneObject& place = t.Make("Place" + std::to_string(i), placeRow);
            place.SetLocalPosition({300, -150.0f + 300 * i, 0});
            place.AddComponent<ContactArea>().size = {60, 60};
            // With this state on the place, a match shows up among the events as
            // "anim:BonesSuccess".
            Testing::AddController(place, {"BonesSuccess"});
            places.push_back(&place.AddComponent<BonePart>());
            places.back()->boneIndex = i;
        }
        SceneObject& button = t.Make("Close", popup);
        button.SetLocalPosition({500, 400, 0});
        button.AddComponent<Image>();
        close = &button.AddComponent<Button>();
        puzzle->closeButton = close;

        // Made last, because the setup function links the tool with the popup and the puzzle,
        // which must exist by then.
        xray = &MakeTool<Rendgen>(0, {0}, [&](Rendgen& r) {
            r.miniGamePopup = popup;
            SceneObject* o = &t.Make("Icon", r.Object().Child(0));
            t.Make("Released", o);
            t.Make("Held", o);
            // Each object becomes the parent of the next, so after the loop o is "Holder", four
            // levels below the icon.
            for (const char* name : {"Screen", "Bones", "Mended", "Holder"})
                o = &t.Make(name, o);
            holder = o;
            puzzle->rendgenItem = &r.Object();
            for (int i = 0; i < 2; ++i)
                t.Make("Mended" + std::to_string(i), holder).SetActive(false);
        });
        t.Frames(1);
    }

    void Open() {
        stage->OpenPopup(Group(popup));
        t.Seconds(0.5);  // the reset after 0.2 s, and the popup has arrived
    }
    // Presses piece `i` and carries it over the object `onto`, then lets it go.
    void Carry(size_t i, SceneObject& onto, bool release = true, int settle = 60) {
        // The press gets a frame of its own, so the piece is taken up before the pointer starts to
        // move.
        t.world.GetInput().QueuePointerDown(ScreenOf(pieces[i]->Object().Position()));
        t.Frames(1);
        DragTo(onto, settle);
        if (release)
            Release();
    }
    // Moves the pointer in 20 equal steps, then holds it still for `settle` frames. The target is
    // read once at the start, so `onto` should not move meanwhile.
    void DragTo(SceneObject& onto, int settle) {
        Vec2 from = t.world.GetInput().PointerPosition(), to = ScreenOf(onto.Position());
        // At k = 20 the factor is exactly 1, so the last step ends on the target.
        for (int k = 1; k <= 20; ++k)
            MovePointer(from + (to - from) * (k / 20.0f));
        t.Frames(settle);
    }
    // The parent is checked as well, since a local position says nothing about home once the piece
    // hangs under another row.
    bool Home(size_t i) const {
        return pieces[i]->Object().Parent() == pieceRow &&
               pieces[i]->Object().LocalPosition() == pieces[i]->startPosition;
    }
};

TEST(BonePuzzleTest, APieceOnTheWrongPlaceIsSilentAndReturnsHomeWhateverTheScreenDensity) {
    // A usual density, an unknown one given as 0, a nonsensical negative one and a high one.
    // Whatever the value, ReturnStep must stay above 0, or the piece could not travel back.
    for (float dpi : {96.0f, 0.0f, -20.0f, 300.0f}) {
        SCOPED_TRACE(dpi);
        LogCapture logs;
        PuzzleScene s;
        s.t.world.GetScreen().dpi = dpi;
        s.Open();
        s.Events();
        s.Carry(0, s.places[1]->Object());  // index 1's place
        s.t.Seconds(0.5);
        EXPECT_TRUE(s.Home(0));
        EXPECT_FALSE(s.pieces[0]->boneMatched);
        EXPECT_FALSE(s.pieces[0]->GetComponent<ContactArea>()->Enabled()) << "off once let go";
        EXPECT_TRUE(s.Events({"once:Bone", "anim:BonesSuccess"}).empty());
        EXPECT_EQ(s.puzzle->NumberOfBonesPlaced(), 0);
        EXPECT_GT(s.pieces[0]->ReturnStep(), 0);
    }
}

TEST(BonePuzzleTest, TheLastPieceCelebratesMendsTheIconAndKeepsTheCloseButtonOffFor2s) {
    LogCapture logs;
    PuzzleScene s;
    s.Open();
    s.Events();
    // The pointer stays down, so this proves the match comes from the contact during the drag and
    // not from letting go.
    s.Carry(0, s.places[0]->Object(), false);  // matched under the finger
    BonePart& piece = *s.pieces[0];
    EXPECT_TRUE(piece.boneMatched);
    EXPECT_EQ(piece.Object().Parent(), s.placeRow);
    EXPECT_EQ(piece.Object().LocalPosition(), s.places[0]->Object().LocalPosition());
    EXPECT_FALSE(piece.GetComponent<ItemDrag>()->Enabled());
    EXPECT_EQ(s.Events({"once:Bone", "anim:BonesSuccess"}),
              (std::vector<std::string>{"once:BoneMatchedSound", "anim:BonesSuccess"}));
    s.Release();
    // Letting go after the match must not send the piece home as it does an unmatched one.
    s.t.Frames(10);
    EXPECT_EQ(piece.Object().LocalPosition(), s.places[0]->Object().LocalPosition()) << "stays";
    // One piece of two is not enough to mend the icon.
    EXPECT_FALSE(s.holder->Child(0)->ActiveSelf());

    // A settle of one frame keeps the time since the match short, so that the 2 s delay can be
    // measured closely below.
    s.Carry(1, s.places[1]->Object(), false, 1);
    EXPECT_TRUE(s.particles->IsPlaying());
    // The prefix lets both sounds through, so their order is checked too: the match first, then
    // the celebration.
    EXPECT_EQ(s.Events({"once:B"}),
              (std::vector<std::string>{"once:BoneMatchedSound", "once:BigParticle"}));
    EXPECT_TRUE(s.holder->Child(0)->ActiveSelf() && s.holder->Child(1)->ActiveSelf());
    EXPECT_FALSE(s.close->IsInteractable());
    s.Release();
    // 1.8 s falls short of the 2 s delay; the 0.3 s further down take it to 2.1 s and past it.
    s.t.Seconds(1.8);
    EXPECT_FALSE(s.close->IsInteractable());
    EXPECT_FALSE(s.puzzle->AllBonesArePlaced());
    s.t.Seconds(0.3);
    EXPECT_TRUE(s.close->IsInteractable());

    // Closed now: the X-ray goes home after 0.5 s and finishes 0.2 s later (its done mark
    // follows 0.5 s after that) with one operation.
    s.puzzle->CloseMiniGame();
    EXPECT_EQ(s.stage->CurrentlyOpenPopup(), nullptr);
    // 0.5 + 0.2 + 0.5 = 1.2 s, with 0.1 s to spare.
    s.t.Seconds(1.3);
    EXPECT_EQ(s.Events({"anim:ItemDone"}).size(), 1u);
    EXPECT_EQ(s.Operations(), 1);
}

TEST(BonePuzzleTest, ClosingHalfDoneHandsTheXRayBackAndReopeningPutsEveryPieceFullyBack) {
    LogCapture logs;
    PuzzleScene s;
    s.Open();
    s.Carry(0, s.places[0]->Object());
    ASSERT_TRUE(s.pieces[0]->boneMatched);
    s.puzzle->CloseMiniGame();
    s.t.Seconds(1);
    EXPECT_TRUE(s.DragOf(*s.xray).Enabled()) << "back in play";
    EXPECT_EQ(s.Events({"anim:ItemDone"}).size(), 0u);
    EXPECT_EQ(s.Operations(), 0);

    s.Open();
    // Piece 0 was matched, moved to the other row and switched off, while piece 1 was never
    // touched; both must end up in the same fresh state.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BonePart& piece = *s.pieces[i];
        EXPECT_TRUE(s.Home(i));
        // With piece 0 gone, piece 1 had become the first child of the row. Adding piece 0 back at
        // the end would swap them.
        EXPECT_EQ(piece.Object().SiblingIndex(), static_cast<int>(i));
        EXPECT_FALSE(piece.boneMatched || piece.holdingThisPart);
        const ItemDrag& drag = *piece.GetComponent<ItemDrag>();
        EXPECT_TRUE(drag.Enabled());
        EXPECT_FALSE(drag.isHoldingItem);
        EXPECT_EQ(drag.draggingSpeed, 30);
        EXPECT_FALSE(piece.GetComponent<ContactArea>()->Enabled());
    }
    // Solvable again from the start.
    s.Carry(0, s.places[0]->Object());
    s.Carry(1, s.places[1]->Object());
    EXPECT_EQ(s.puzzle->NumberOfBonesPlaced(), 2);
    // All pieces count as placed at once, but AllBonesArePlaced turns true only after the 2 s
    // delay.
    s.t.Seconds(2.1);
    EXPECT_TRUE(s.puzzle->AllBonesArePlaced());
}

}  // namespace
