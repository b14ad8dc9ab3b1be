#pragma once
// The static `Instance` of a scene-wide service or scene controller. A class derives from
// `SingleInstance<Itself>` and gets `Instance`, a handle that reads as none before the first
// copy exists and after it is gone, and two ways to claim it when it is created.

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Platform {

template <class T>
class SingleInstance {
    static inline Ref<T> _instance;

public:
    // The one instance; check before use.
    static inline const Ref<T>& Instance = SingleInstance::_instance;

protected:
    // A long-lived service, from its OnCreated: the first copy becomes Instance and survives
    // scene loads; a later copy destroys its own object. True when `self` is Instance.
    static bool ClaimService(T& self) {
        if (!_instance) {
            _instance = &self;
            self.GetWorld().KeepAcrossScenes(self.Object());
            return true;
        }
        if (_instance.Get() == &self)
            return true;
        self.GetWorld().Destroy(self.Object());
        return false;
    }
    // A scene controller, from its OnCreated: the newest one is Instance and the world's scene
    // controller.
    static void ClaimSceneController(T& self) {
        _instance = &self;
        self.GetWorld().SetSceneController(self);
    }
};

}  // namespace Platform
