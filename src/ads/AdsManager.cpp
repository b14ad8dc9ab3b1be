#include "ads/AdsManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Common::Ads {

using Platform::Log;

namespace {

// Reads a scene-object reference field by name; a component reference gives its object.
class ObjectFieldReader : public Platform::FieldVisitor {
public:
    explicit ObjectFieldReader(std::string_view name) : _name(name) {}
    void Field(std::string_view name, Platform::FieldRef ref) override {
        if (name != _name)
            return;
        if (auto* object = std::get_if<Platform::Ref<Platform::SceneObject>*>(&ref)) {
            found = (*object)->Get();
        } else if (auto* component = std::get_if<Platform::ComponentRefField>(&ref)) {
            auto* target =
                dynamic_cast<Platform::Component*>(Platform::HandleTable::Resolve(*component->id));
            found = target ? &target->Object() : nullptr;
        }
    }
    Platform::SceneObject* found = nullptr;

private:
    std::string_view _name;
};

Platform::Component* FindFirstByTypeName(Platform::World& world, std::string_view typeName) {
    Platform::Component* found = nullptr;
    world.ForEachObject([&](Platform::SceneObject& o) {
        if (!o.ActiveInHierarchy())
            return true;
        for (const auto& c : o.Components())
            if (c->ComponentTypeName() == typeName) {
                found = c.get();
                return false;
            }
        return true;
    });
    return found;
}

// Opens the popup held in the controller's field through the controller's own OpenPopup.
void OpenNotice(Platform::World& world, std::string_view controllerType,
                std::string_view popupField) {
    Platform::Component* controller = FindFirstByTypeName(world, controllerType);
    if (!controller) {
        Log::Warning("AdsManager: no " + std::string(controllerType) + " in the scene");
        return;
    }
    ObjectFieldReader reader(popupField);
    controller->VisitFields(reader);
    if (!reader.found) {
        Log::Warning("AdsManager: " + std::string(controllerType) + " has no " +
                     std::string(popupField));
        return;
    }
    const Platform::ActionArgument popup = Platform::Ref<Platform::SceneObject>(reader.found);
    if (!controller->InvokeOperation("OpenPopup", popup))
        Log::Warning("AdsManager: " + std::string(controllerType) + " cannot OpenPopup");
}

}  // namespace

void AdsManager::ShowStartInterstitialAdMob() {
    // No start interstitial has loaded: straight on to the game select.
    if (!GetWorld().LoadScene(GameSelectScene))
        Log::Warning("AdsManager: the game-select scene is not in the build");
}

void AdsManager::ShowBanner() {
    isBannerShown = true;
}

void AdsManager::ShowInterstitial() {
    Log::Info("ShowInterstial");
    if (!_interstitialAlreadyShown)
        ShowAdMob();
}

void AdsManager::ShowInterstitailOnLevelFinished() {
    ++_clickCountLevelFinish;
    if (_clickCountLevelFinish == ClickCountMaxLevelFinish) {
        _clickCountLevelFinish = 0;
        ShowInterstitial();
    } else {
        Log::Info("DONT ShowInterstial : clickCount : " + std::to_string(_clickCountLevelFinish));
    }
}

void AdsManager::ShowVideoReward(Enums::RewardType rewardType) {
    _rewardPlayer = false;
    _currentRewardType = rewardType;
    VideoRewardNotReady("no rewarded video has loaded");
}

void AdsManager::Initialize() {
    // Nothing to set up until an advert SDK is connected.
}

void AdsManager::LoadBanner() {
    // There is no banner view to load yet.
}

void AdsManager::HideBanner() {
    // There is no banner view to hide yet.
}

void AdsManager::VideoRewardIsReady() {
    // No rewarded video can be ready yet, so there is nothing to show.
}

void AdsManager::VisitFields(Platform::FieldVisitor& v) {
    Platform::Describe(v, "startInterstitialId", startInterstitialId);
    Platform::Describe(v, "bannerAdMobId", bannerAdMobId);
    Platform::Describe(v, "interstitalAdMobId", interstitalAdMobId);
    Platform::Describe(v, "rewardedAdId", rewardedAdId);
}

bool AdsManager::InvokeOperation(std::string_view operation,
                                 const Platform::ActionArgument& argument) {
    const int* number = std::get_if<int>(&argument);
    if (operation == "ShowStartInterstitialAdMob") {
        ShowStartInterstitialAdMob();
    } else if (operation == "ShowBanner") {
        ShowBanner();
    } else if (operation == "ShowInterstitial") {
        ShowInterstitial();
    } else if (operation == "ShowInterstitailOnLevelFinished") {
        ShowInterstitailOnLevelFinished();
    } else if (operation == "ShowVideoReward" && number) {
        ShowVideoReward(static_cast<Enums::RewardType>(*number));
    } else if (operation == "Initialize") {
        Initialize();
    } else if (operation == "LoadBanner") {
        LoadBanner();
    } else if (operation == "HideBanner") {
        HideBanner();
    } else if (operation == "VideoRewardIsReady") {
        VideoRewardIsReady();
    } else {
        return Component::InvokeOperation(operation, argument);
    }
    return true;
}

void AdsManager::OnCreated() {
    if (!_instance) {
        _instance = this;
        GetWorld().KeepAcrossScenes(Object());
    } else if (_instance.Get() != this) {
        GetWorld().Destroy(Object());
    }
}

void AdsManager::ShowAdMob() {
    // No level interstitial has loaded, so nothing is shown.
}

void AdsManager::VideoRewardNotReady(std::string_view errorMessage) {
    (void)errorMessage;  // the player is only told that no video is available
    const Platform::Scene& scene = GetWorld().ActiveScene();
    if (scene.Name() == "PatientSelect")
        OpenNotice(GetWorld(), "PatientSelectManager", "rewardVideoNotAvailablePopup");
    else if (scene.Path() == "Scenes/Quenby/MainStage" || scene.Path() == "Scenes/Tavrel/MainStage")
        OpenNotice(GetWorld(), "MainStageManager", "videoNotAvailablePopup");
}

}  // namespace Common::Ads
