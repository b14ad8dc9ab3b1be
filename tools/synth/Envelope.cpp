/*
 * Works out a note's level at a given moment; the factories only fill in the fields that At reads.
 * Before `hold`, At passes the time to the private Held, and after it fades out from the level
 * Held gives there.
 */
#include "synth/Envelope.h"

#include <algorithm>
#include <cmath>

#include "synth/Buffer.h"

namespace Synth {

Envelope Envelope::Pluck(double attack, double decay) {
    Envelope e;
    e.attack = attack;
    e.decay = decay;
    e.sustain = 0;
    e.hold = attack + decay;
    e.release = decay * 0.3;
    return e;
}

Envelope Envelope::Held(double attack, double hold, double release, double sustain) {
    Envelope e;
    e.attack = attack;
    // Without effect at a sustain of 1, where the share that falls, 1 - sustain, is zero.
    e.decay = 0.3;
    e.sustain = sustain;
    e.hold = hold;
    e.release = release;
    return e;
}

double Envelope::Held(double t) const {
    if (t < attack)
        return 0.5 - 0.5 * std::cos(Pi * t / attack);
    // A decay of zero drops straight to the sustain level instead of dividing by zero.
    double d = decay > 0 ? std::exp(-5.0 * (t - attack) / decay) : 0.0;
    return sustain + (1.0 - sustain) * d;
}

double Envelope::At(double t) const {
    if (t <= 0 || t >= Length())
        return 0;
    if (t < hold)
        return Held(t);
    // Exponential fall, pulled onto zero at the end so the note stops without a step.
    double x = (t - hold) / release;
    // Starting from Held(hold) avoids a jump even when the hold ends while the attack is still
    // rising.
    return Held(hold) * std::exp(-4.0 * x) * (1.0 - x);
}

}  // namespace Synth
