#include "app/GameComponents.h"

#include "ads/AdsManager.h"
#include "audio/AudioManager.h"
#include "quenby/stage/InjuriesManager.h"
#include "quenby/stage/MainStageManager.h"
#include "stage/ItemDrag.h"
#include "state/GameManager.h"

namespace App {

void RegisterGameComponents(Platform::ComponentRegistry& r) {
    Platform::RegisterEngineComponents(r);
    // Long-lived services
    r.Add<Quenby::GameManager>();
    r.Add<AudioManager>();
    r.Add<Common::Ads::AdsManager>();
    // Treatment stages and their tools
    r.Add<Common::MainStage::Item::Base::ItemDrag>();
    r.Add<Quenby::MainStage::MainStageManager>("Quenby.MainStageManager");
    r.Add<Quenby::InjuriesManager>();
}

}  // namespace App
