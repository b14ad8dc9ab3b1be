#pragma once
// A small scene made in code, for headless runs until the game's scene files are in: a tool
// glides over a patient and back (their contact areas meet), and a lamp blinks from a routine.
//
//   Room
//     Patient   ContactArea ContactLogger
//     Tool      ContactArea Glider        (speed drawn from the world's random numbers)
//     Lamp      Blinker
//       Light

#include "platform/core/Scene.h"

namespace App {

class DemoScene {
public:
    static constexpr const char* Path = "Scenes/Demo";
    static bool Build(Platform::Scene& scene);
};

}  // namespace App
