#pragma once
// Loudness over a note's life: a smooth rise, a fall towards the sustain level while the note is
// held, and a release to exact silence. Times in seconds.

namespace Synth {

class Envelope {
public:
    double attack = 0.005;  // rise from silence along a half cosine (never a step)
    double decay = 0.2;     // time constant of the fall towards `sustain` (about -43 dB after it)
    double sustain = 0;     // 0..1
    double hold = 0.2;      // the note is held this long (from its start), then released
    double release = 0.05;  // to exact silence

    // A struck note that dies away on its own.
    static Envelope Pluck(double attack, double decay);
    // A held note.
    static Envelope Held(double attack, double hold, double release, double sustain = 1);

    double Length() const { return hold + release; }
    double At(double t) const;

private:
    double Held(double t) const;
};

}  // namespace Synth
