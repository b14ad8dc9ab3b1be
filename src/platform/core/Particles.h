#pragma once
// Particle effects: a small 2D simulation that a backend draws.
//
// A play emits a burst of burstCount at once, then emissionRate particles per second for
// `duration` seconds; a looping effect starts over (burst included) after each duration.
// Particles fly from the effect object's position with gravity, and grow or shrink and change
// colour over their lifetime. Each effect draws its random numbers from its own generator, seeded
// once from the world's Random when the effect is created, so a run with the same seed is the same.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"

namespace Platform {

class ParticleSystem;

class ParticleEffect : public Component {
    CLINIC_COMPONENT(ParticleEffect)
public:
    float duration = 1;         // seconds of emission per play
    bool looping = false;       // emit again after each duration
    bool playOnAwake = false;   // start when first live
    float emissionRate = 0;     // particles per second while emitting
    int burstCount = 12;        // particles emitted at once when a play starts
    float lifetime = 0.8f;      // seconds
    float speed = 350;          // canvas units per second
    float speedSpread = 0.4f;   // +- fraction of speed
    float spreadDegrees = 360;  // emission cone around `directionDegrees`
    float directionDegrees = 90;
    float gravity = -400;  // canvas units per second squared (negative pulls down)
    float startSize = 40, endSize = 10;
    Color startColor{1, 0.79f, 0.24f, 1}, endColor{1, 1, 1, 0};
    int maxParticles = 200;
    std::shared_ptr<const Picture> picture;  // none: the backend draws a soft star

    struct Particle {
        Vec2 position;  // world units, offset from the effect object's position (drawn there)
        Vec2 velocity;  // world units per second
        float age = 0, lifetime = 1, rotation = 0, spin = 0;  // seconds; degrees, degrees/s
    };

    ParticleEffect() = default;
    ~ParticleEffect() override;

    void VisitFields(FieldVisitor& v) override;
    // "Play", "Stop" (true: also clear).
    void VisitOperations(OperationVisitor& v) override;

    // Starts emitting from the beginning; live particles stay. The burst appears at the frame's
    // particle step. On an effect that is not live: a warning and nothing else.
    void Play();
    // Stops emitting; live particles fade out (or vanish with clear).
    void Stop(bool clear = false);
    // Emitting, or particles still alive.
    bool IsPlaying() const;
    bool IsEmitting() const { return _emitting; }
    float Duration() const { return duration; }
    // The live particles (transient: changes at every particle step).
    const std::vector<Particle>& Particles() const { return _particles; }
    // Size and colour of a particle now (for drawing).
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    // One particle step of dt seconds, ending at the world's current time (frame step 8).
    void Simulate(double dt);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Emits `count` particles that were born `age` seconds ago.
    void Emit(int count, double age);
    void Advance(Particle& p, float seconds) const;
    float NextUnit();  // uniform in [0, 1) from the effect's own generator

    std::vector<Particle> _particles;
    ParticleSystem* _system = nullptr;  // set while registered with it (live)
    bool _emitting = false;
    bool _burstDue = false;
    bool _awoke = false;
    double _cycleStart = 0;  // game time the current emission cycle began
    double _emitTime = 0;    // seconds into the cycle already emitted for
    double _emitCarry = 0;   // fraction of a particle owed by the emission rate
    uint64_t _seed = 0;      // generator state
};

// The live effects; a backend draws their particles after Evaluate.
class ParticleSystem {
public:
    void Add(ParticleEffect* e);
    void Remove(ParticleEffect* e);
    // Simulates every live effect by dt (frame step 8).
    void Evaluate(double dt);
    const std::vector<ParticleEffect*>& Effects() const { return _effects; }

private:
    std::vector<ParticleEffect*> _effects;
};

}  // namespace Platform
