/*
 * Turns note names into semitone numbers and numbers into frequencies, each semitone multiplying
 * the frequency by 2^(1/12).
 */
#include "synth/Pitch.h"

#include <cassert>
#include <cmath>

namespace Synth {

double Pitch::Hz(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

int Pitch::Number(std::string_view name) {
    if (name.size() < 2)
        return -1;
    // Semitones above C, since octave numbers change at C; hence a is 9, not 0.
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    char letter = name[0];
    if (letter >= 'A' && letter <= 'G')
        letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'g')
        return -1;
    int note = steps[letter - 'a'];
    size_t i = 1;
    if (name[i] == '#') {
        ++note;
        ++i;
    } else if (name[i] == 'b') {
        --note;
        ++i;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9')
        return -1;
    // "a4" gives 9 + 12 * 5 = 69. The lowest name, "cb0", gives 11, so -1 can't be mistaken for a
    // note.
    return note + 12 * (name[i] - '0' + 1);
}

double Pitch::Hz(std::string_view name) {
    int n = Number(name);
    assert(n >= 0 && "not a note name");
    return Hz(n < 0 ? 69 : n);
}

double Pitch::Shift(double hz, double semitones) {
    return hz * std::pow(2.0, semitones / 12.0);
}

}  // namespace Synth
