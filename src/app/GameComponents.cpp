#include "app/GameComponents.h"

#include "ads/AdsManager.h"
#include "ads/BannerCanvasScaler.h"
#include "app/Blinker.h"
#include "app/ContactLogger.h"
#include "app/DemoPanel.h"
#include "app/Glider.h"
#include "audio/AudioManager.h"
#include "quenby/minigames/BonePuzzle/BonePart.h"
#include "quenby/minigames/BonePuzzle/BonesPuzzleGameManager.h"
#include "quenby/minigames/EyeCalibration/EyeCalibrationManager.h"
#include "quenby/stage/InjuriesManager.h"
#include "quenby/stage/MainStageManager.h"
#include "quenby/tools/Calibrator.h"
#include "quenby/tools/EyeDrops.h"
#include "quenby/tools/Ice.h"
#include "quenby/tools/Rendgen.h"
#include "quenby/tools/Syringe.h"
#include "quenby/tools/Towel.h"
#include "quenby/tools/TweezersWithCottonWool.h"
#include "stage/ItemDrag.h"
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
#include "tavrel/Tweezers.h"

namespace App {

void RegisterGameComponents(Platform::ComponentRegistry& r) {
    Platform::RegisterEngineComponents(r);
    // The demonstration scenes
    r.Add<Blinker>();
    r.Add<ContactLogger>();
    r.Add<Glider>();
    r.Add<DemoPanel>();
    r.Add<DemoTarget>();
    // Long-lived services
    r.Add<Quenby::GameManager>();
    r.Add<AudioManager>();
    r.Add<Common::Ads::AdsManager>();
    r.Add<Common::Ads::BannerCanvasScaler>();
    // Treatment stages and their tools
    r.Add<Common::MainStage::Item::Base::ItemDrag>();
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
}

}  // namespace App
