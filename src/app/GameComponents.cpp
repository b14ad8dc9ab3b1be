#include "app/GameComponents.h"

#include "ads/AdsManager.h"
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
#include "quenby/stage/InjuriesManager.h"
#include "quenby/stage/MainStageManager.h"
#include "quenby/tools/EyeDrops.h"
#include "quenby/tools/Ice.h"
#include "quenby/tools/Syringe.h"
#include "quenby/tools/Towel.h"
#include "quenby/tools/TweezersWithCottonWool.h"
#include "stage/ItemDrag.h"
#include "state/GameManager.h"
#include "tavrel/MainStageManager.h"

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
    // Treatment stages and their tools
    r.Add<Common::MainStage::Item::Base::ItemDrag>();
    r.Add<Quenby::MainStage::MainStageManager>("Quenby.MainStageManager");
    r.Add<Quenby::InjuriesManager>();
    r.Add<Quenby::MainStage::Item::EyeDrops>();
    r.Add<Quenby::MainStage::Item::Ice>();
    r.Add<Quenby::MainStage::Item::Towel>();
    r.Add<Quenby::MainStage::Item::TweezersWithCottonWool>();
    r.Add<Quenby::MainStage::Item::Syringe>();
    r.Add<Tavrel::MainStage::MainStageManager>("Tavrel.MainStageManager");
    // Menus and the patient selections
    r.Add<IntroManager>();
    r.Add<Common::MainMenuManager>("Common.MainMenuManager");
    r.Add<Tavrel::SplashScreenManager>("Tavrel.SplashScreenManager");
    r.Add<Quenby::MainMenuManager>("Quenby.MainMenuManager");
    r.Add<Quenby::PatientSelectManager>();
    r.Add<Quenby::CharacterSelect::ScrollSnapController>();
}

}  // namespace App
