#pragma once
// Note names and numbers to frequencies (equal temperament, A4 = 440 Hz, C4 = note 60).

#include <string_view>

namespace Synth {

class Pitch {
public:
    static double Hz(int midiNote);
    // "C4", "F#5", "Bb3"; -1 when the text is not a note name.
    static int Number(std::string_view name);
    // Hz of a note name; asserts on a name that is not one (recipes are code).
    static double Hz(std::string_view name);
    // `hz` moved by a number of semitones (fractions allowed).
    static double Shift(double hz, double semitones);
};

}  // namespace Synth
