#pragma once
// The recipes of the game's sound effects. Each returns the raw sound at any level; the
// catalogue sets levels and makes the ends safe. The looped ones return a finished loop.

#include "synth/Buffer.h"

namespace Synth {

class Effects {
public:
    // Menus and popups
    static Buffer ButtonClick();
    static Buffer PopupArrive();
    static Buffer PopupDepart();
    static Buffer PatientSelected();
    static Buffer WrongSound();
    // Rewards
    static Buffer SmallParticle();
    static Buffer BigParticle();
    static Buffer CharacterUnlocked();
    static Buffer BadgeEarned();
    static Buffer MiniGameCorrect();
    static Buffer MiniGameWrong();
    static Buffer BoneMatched();
    static Buffer SmallClock();
    // Tools
    static Buffer WoundSewed();
    static Buffer Rendgen();
    static Buffer Laser();
    static Buffer IceMelting();
    static Buffer CottonWool();
    static Buffer CalibrateItem();
    static Buffer Tweezers();
    static Buffer Bandage();
    // Tools held on an injury (loops)
    static Buffer Spray();
    static Buffer EyeDrops();
    static Buffer Creme();
    static Buffer Rasp();
};

}  // namespace Synth
