#include "app/GameComponents.h"

#include "ads/AdsManager.h"
#include "app/Blinker.h"
#include "app/ContactLogger.h"
#include "app/DemoPanel.h"
#include "app/Glider.h"
#include "audio/AudioManager.h"
#include "quenby/minigames/EyeBacterias/Bacteria.h"
#include "quenby/minigames/EyeBacterias/EyeBacteriasManager.h"
#include "quenby/minigames/EyeBacterias/Laser.h"
#include "quenby/minigames/EyeBacterias/Sprinkle.h"
#include "quenby/stage/InjuriesManager.h"
#include "quenby/stage/MainStageManager.h"
#include "quenby/tools/EyeDrops.h"
#include "quenby/tools/Ice.h"
#include "quenby/tools/MagnifyingGlass.h"
#include "quenby/tools/Needle.h"
#include "quenby/tools/NeedleMiniGame.h"
#include "quenby/tools/Plaster.h"
#include "quenby/tools/PlasterDialogManager.h"
#include "quenby/tools/PlasterPopupItem.h"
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
    r.Add<Quenby::MainStage::Item::MagnifyingGlass>();
    r.Add<Quenby::MainStage::Item::Needle::Needle>();
    r.Add<Quenby::MainStage::Item::Needle::NeedleMiniGame>();
    r.Add<Quenby::MainStage::Item::Plaster>("Quenby.Plaster");
    r.Add<Quenby::Popups::PlasterDialog::PlasterDialogManager>();
    r.Add<Quenby::Popups::PlasterPopupItem>();
    // The bacteria cleaning
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::EyeBacteriasManager>();
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::Bacteria>();
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::Items::Laser>("EyeBacterias.Laser");
    r.Add<Quenby::Popups::MiniGames::EyeBacterias::Items::Sprinkle>("EyeBacterias.Sprinkle");
    r.Add<Tavrel::MainStage::MainStageManager>("Tavrel.MainStageManager");
}

}  // namespace App
