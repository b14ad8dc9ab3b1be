/*
 * Fills a component registry with the engine's types and then the game's, so that scene files can
 * name them. It is one straight run of additions without conditions. Some types are added with a
 * string of their own, which tells apart classes that share a short name in different namespaces,
 * such as the two Plasters. A new component needs its header included above and a line in the
 * function.
 */
#include "app/GameComponents.h"

#include "ads/AdsManager.h"
#include "ads/BannerCanvasScaler.h"
#include "app/Blinker.h"
#include "app/ContactLogger.h"
#include "app/DemoPanel.h"
#include "app/Glider.h"
#include "audio/AudioManager.h"
#include "menus/CommonMainMenuManager.h"
#include "menus/IntroManager.h"
#include "menus/MainMenuManager.h"
#include "menus/PatientSelectManager.h"
#include "menus/ScrollSnapController.h"
#include "menus/SplashScreenManager.h"
#include "quenby/minigames/BonePuzzle/BonePart.h"
#include "quenby/minigames/BonePuzzle/BonesPuzzleGameManager.h"
#include "quenby/minigames/CheckVisualAcuity/CheckVisualAcuityManager.h"
#include "quenby/minigames/CheckVisualAcuity/EyeGlass.h"
#include "quenby/minigames/ColorNumbers/ColorNumbersManager.h"
#include "quenby/minigames/ColorTest/ColorTestManager.h"
#include "quenby/minigames/ColorTest/QuestionData.h"
#include "quenby/minigames/ColorTest/SpriteArray.h"
#include "quenby/minigames/EyeBacterias/Bacteria.h"
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"
#include "quenby/minigames/EyeBacterias/Laser.h"
#include "quenby/minigames/EyeBacterias/Sprinkle.h"
#include "quenby/minigames/EyeCalibration/EyeCalibrationManager.h"
#include "quenby/stage/InjuriesManager.h"
#include "quenby/stage/MainStageManager.h"
#include "quenby/tools/Calibrator.h"
#include "quenby/tools/EyeDrops.h"
#include "quenby/tools/Ice.h"
#include "quenby/tools/MagnifyingGlass.h"
#include "quenby/tools/Needle.h"
#include "quenby/tools/NeedleMiniGame.h"
#include "quenby/tools/Plaster.h"
#include "quenby/tools/PlasterDialogManager.h"
#include "quenby/tools/PlasterPopupItem.h"
#include "quenby/tools/Rendgen.h"
#include "quenby/tools/Syringe.h"
#include "quenby/tools/Towel.h"
#include "quenby/tools/TweezersWithCottonWool.h"
#include "quenby/tools/VisualAcuityTester.h"
#include "stage/IdleNudge.h"
#include "stage/ItemDrag.h"
#include "stage/PatientReactions.h"
#include "state/GameManager.h"
#include "tavrel/Bandage.h"
#include "tavrel/Creme.h"
#include "tavrel/IceBag.h"
#include "tavrel/Laser.h"
#include "tavrel/MainStageManager.h"
#include "tavrel/Needle.h"
#include "tavrel/Plaster.h"
#include "tavrel/Rasp.h"
#include "tavrel/Sprinkle.h"
#include "tavrel/ToolGuide.h"
#include "tavrel/Tweezers.h"

namespace App {

// Only adds to the registry it is handed and keeps nothing itself. Scene files refer to components
// by name, so changing a string below also means changing the scenes that use it.
void RegisterGameComponents(Platform::ComponentRegistry& r) {
    // Brings in the engine's own types, so a caller needs just this one function to get both sets.
    Platform::RegisterEngineComponents(r);
    // The demonstration scenes
    r.Add<Blinker>();
    r.Add<ContactLogger>();
    r.Add<Glider>();
    r.Add<DemoPanel>();
    // Has no header of its own: it is declared beside DemoPanel.
    r.Add<DemoTarget>();
    // Long-lived services
    r.Add<Quenby::GameManager>();
    // Asks the GameManager for the selected game when it picks music or a button picture, not when
    // it is created, so it does not depend on the order of these lines.
    r.Add<AudioManager>();
    r.Add<Common::Ads::AdsManager>();
    r.Add<Common::Ads::BannerCanvasScaler>();
    // Treatment stages and their tools
    r.Add<Common::MainStage::Item::Base::ItemDrag>();
    // This string and the next repeat the class name without a game prefix; no other class in the
    // list shares either name.
    r.Add<Common::MainStage::IdleNudge>("IdleNudge");
    r.Add<Common::MainStage::PatientReactions>("PatientReactions");
    // Tavrel has a MainStageManager too, added further down; the prefixes keep the two apart.
    r.Add<Quenby::MainStage::MainStageManager>("Quenby.MainStageManager");
    r.Add<Quenby::InjuriesManager>();
    r.Add<Quenby::MainStage::Item::EyeDrops>();
    r.Add<Quenby::MainStage::Item::Ice>();
    r.Add<Quenby::MainStage::Item::Towel>();
    r.Add<Quenby::MainStage::Item::TweezersWithCottonWool>();
    r.Add<Quenby::MainStage::Item::Syringe>();
    r.Add<Quenby::MainStage::Item::Rendgen>();
    r.Add<Quenby::MainStage::Item::Calibrator>();
    // Quenby mini-games
    r.Add<Quenby::Popups::MiniGames::BonePuzzle::BonePart>();
    r.Add<Quenby::Popups::MiniGames::BonePuzzle::BonesPuzzleGameManager>();
    r.Add<Quenby::Popups::MiniGames::EyeCalibration::EyeCalibrationManager>();
    r.Add<Quenby::MainStage::Item::VisualAcuityTester>();
    // Quenby mini-games: the two quizzes and the sight test
    r.Add<Quenby::Popups::MiniGames::ColorTest::SpriteArray>();
    r.Add<Quenby::Popups::MiniGames::ColorTest::QuestionData>();
    r.Add<Quenby::Popups::MiniGames::ColorTest::ColorTestManager>();
    r.Add<Quenby::Popups::MiniGames::ColorNumbers::ColorNumbersManager>();
    r.Add<Quenby::Popups::MiniGames::CheckVisualAcuity::CheckVisualAcuityManager>();
    r.Add<Quenby::Popups::MiniGames::CheckVisualAcuity::EyeGlass>();
    r.Add<Quenby::MainStage::Item::MagnifyingGlass>();
    // The namespace and the class are both called Needle, hence the doubled name. Tavrel's class
    // of that name is added below under "Tavrel.Needle".
    r.Add<Quenby::MainStage::Item::Needle::Needle>();
    r.Add<Quenby::MainStage::Item::Needle::NeedleMiniGame>();
    // The game prefix separates this class from Tavrel::Items::Plaster.
    r.Add<Quenby::MainStage::Item::Plaster>("Quenby.Plaster");
    r.Add<Quenby::Popups::PlasterDialog::PlasterDialogManager>();
    r.Add<Quenby::Popups::PlasterPopupItem>();
    // The bacteria cleaning
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::EyeBacteriasManager>();
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::Bacteria>();
    // Here the prefix is the mini-game's name rather than the game's. Tavrel has its own Laser and
    // Sprinkle, so "EyeBacterias.Laser" and "Tavrel.Laser" are two different components.
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::Items::Laser>("EyeBacterias.Laser");
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::Items::Sprinkle>("EyeBacterias.Sprinkle");
    // From here to ToolGuide each name carries the "Tavrel." prefix, even where no other class in
    // the list shares the short name, as with Creme. A new Tavrel tool fits in by following the
    // same pattern.
    r.Add<Tavrel::MainStage::MainStageManager>("Tavrel.MainStageManager");
    r.Add<Tavrel::Items::Creme>("Tavrel.Creme");
    r.Add<Tavrel::Items::Sprinkle>("Tavrel.Sprinkle");
    r.Add<Tavrel::Items::Rasp>("Tavrel.Rasp");
    r.Add<Tavrel::Items::Laser>("Tavrel.Laser");
    r.Add<Tavrel::Items::IceBag>("Tavrel.IceBag");
    r.Add<Tavrel::Items::Bandage>("Tavrel.Bandage");
    r.Add<Tavrel::Items::Plaster>("Tavrel.Plaster");
    r.Add<Tavrel::Items::Tweezers>("Tavrel.Tweezers");
    r.Add<Tavrel::Items::Needle>("Tavrel.Needle");
    r.Add<Tavrel::Items::ToolGuide>("Tavrel.ToolGuide");
    // Menus and the patient selections
    r.Add<IntroManager>();
    // Common and Quenby each have a MainMenuManager, so both are added with a prefix.
    r.Add<Common::MainMenuManager>("Common.MainMenuManager");
    r.Add<Tavrel::SplashScreenManager>("Tavrel.SplashScreenManager");
    r.Add<Quenby::MainMenuManager>("Quenby.MainMenuManager");
    r.Add<Quenby::PatientSelectManager>();
    r.Add<Quenby::CharacterSelect::ScrollSnapController>();
}

}  // namespace App
