/*
 * Builds the demo's object tree in code: each parent is created before its children, because
 * CreateObject takes the parent's address.
 */
#include "app/DemoScene.h"

#include "app/Blinker.h"
#include "app/ContactLogger.h"
#include "app/Glider.h"
#include "platform/core/Contacts.h"
#include "platform/core/World.h"

namespace App {

bool DemoScene::Build(Platform::Scene& scene) {
    Platform::SceneObject& room = scene.CreateObject("Room");

    Platform::SceneObject& patient = scene.CreateObject("Patient", &room);
    patient.AddComponent<Platform::ContactArea>().size = {240, 240};
    patient.AddComponent<ContactLogger>();

    Platform::SceneObject& tool = scene.CreateObject("Tool", &room);
    tool.AddComponent<Platform::ContactArea>().size = {100, 100};
    Glider& glider = tool.AddComponent<Glider>();
    // Glider reads these fields again every frame, so they can be set after AddComponent. The way
    // is 1000 units long: 2.5 s at speed 400, 1.25 s at 800.
    glider.from = {-500, 0, 0};
    glider.to = {500, 0, 0};
    // The seed shows in the trace: the speed sets when the tool meets the patient.
    glider.speed = static_cast<float>(scene.GetWorld().GetRandom().Range(400, 800));

    Platform::SceneObject& lamp = scene.CreateObject("Lamp", &room);
    lamp.SetLocalPosition({0, 400, 0});
    Blinker& blinker = lamp.AddComponent<Blinker>();
    // Light is a child of Lamp and needs no position of its own.
    blinker.target = &scene.CreateObject("Light", &lamp);
    blinker.interval = 0.5f;
    return true;
}

}  // namespace App
