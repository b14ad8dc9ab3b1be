#pragma once
// Animation controller files ("*.anim.json"), written by hand. Every field below is the whole
// vocabulary: an unknown field is an error, so a typo never silently does nothing.
//
// {
//   "parameters": [                                   // optional
//     {"name": "IsOpen", "type": "bool", "default": false},
//     {"name": "Counter", "type": "int", "default": 0},
//     {"name": "Speed", "type": "float", "default": 1.5},
//     {"name": "Blink", "type": "trigger"}            // triggers have no default
//   ],
//   "layers": [                                       // at least one; layer 0 always counts fully
//     {
//       "name": "Base",
//       "weight": 1,                                  // optional, 0..1, default 1
//       "default": "Closed",                          // optional, default: the first state
//       "states": [
//         {"name": "Closed"},                         // no "clip": a state that animates nothing
//         {"name": "Opening", "clip": "open", "speed": 2},
//         {"name": "Open", "clip": "open"}
//       ],
//       "transitions": [                              // optional; checked in order, "*" ones first
//         {"from": "Closed", "to": "Opening", "when": ["IsOpen"]},
//         {"from": "*", "to": "Closed", "when": ["!IsOpen", "Counter == 0"]},
//         {"from": "Opening", "to": "Open", "exitTime": 1}
//       ]
//     }
//   ],
//   "clips": [                                        // optional
//     {
//       "name": "open", "length": 0.5, "loop": false,        // "loop" optional, default false
//       "tracks": [
//         {"path": "", "property": "ScaleX", "keys": [[0, 0.5], [0.5, 1]]},
//         {"path": "Panel", "property": "Active", "step": true, "keys": [[0, 0], [0.25, 1]]},
//         {"path": "Badge/Star", "property": "Picture", "keys": [[0, "pictures/star.svg"]]}
//       ]
//     }
//   ]
// }
//
// Conditions ("when", all must hold): "P" (bool true / trigger set), "!P" (bool false), and for
// int and float parameters "P > x", "P < x", for int ones also "P == x", "P != x". A transition
// needs conditions, an exit time (normalized time of "from", at or after which it fires) or both.
// A trigger used by a transition that fires is cleared.
//
// Tracks: "path" is relative to the controller's object ("" or absent: the object itself);
// "property" is a TrackProperty name; keys are [seconds, value] sorted by time within the clip's
// length; "step" holds each key until the next (Active and Picture always step). Picture keys
// name a picture asset instead of a number.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Animation.h"

namespace Platform {

// Parses a controller file. On bad input returns nullptr and sets `error` to
// "<fileName>: <field path>: <problem>". `pictures` finds picture assets by path (nullptr: none).
std::shared_ptr<AnimationControllerAsset> LoadAnimationController(
    std::string_view json, const std::string& fileName,
    const std::function<std::shared_ptr<const Picture>(const std::string&)>& pictures,
    std::string& error);

}  // namespace Platform
