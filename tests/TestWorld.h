#pragma once
// Small helpers shared by the tests: a world with an empty scene, and stepping by frames.

#include "platform/core/World.h"

namespace Testing {

constexpr double kFrame = 1.0 / 60.0;

struct TestWorld {
    Platform::World world;
    Platform::Scene* scene;
    TestWorld() : scene(&world.NewEmptyScene()) {}
    Platform::SceneObject& Make(std::string name, Platform::SceneObject* parent = nullptr) {
        return scene->CreateObject(std::move(name), parent);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kFrame);
    }
    void Seconds(double s) { world.Run(s, kFrame); }
};

}  // namespace Testing
