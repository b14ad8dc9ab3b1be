#pragma once
// Particle effects: a small 2D simulation that a backend draws.

#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"

namespace Platform {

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
    float gravity = -400;       // canvas units per second squared (negative pulls down)
    float startSize = 40, endSize = 10;
    Color startColor{1, 0.79f, 0.24f, 1}, endColor{1, 1, 1, 0};
    int maxParticles = 200;
    std::shared_ptr<const Picture> picture;  // none: the backend draws a soft star

    struct Particle {
        Vec2 position;  // world units, relative to the effect object's position at emission
        Vec2 velocity;
        float age = 0, lifetime = 1, rotation = 0, spin = 0;
    };

    void VisitFields(FieldVisitor& v) override;

    void Play();
    // Stops emitting; live particles fade out (or vanish with clear).
    void Stop(bool clear = false);
    // Emitting, or particles still alive.
    bool IsPlaying() const;
    bool IsEmitting() const { return _emitting; }
    float Duration() const { return duration; }
    const std::vector<Particle>& Particles() const { return _particles; }
    // Size and colour of a particle now (for drawing).
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    void Simulate(double dt);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Emit(int count);
    std::vector<Particle> _particles;
    bool _emitting = false;
    double _emitTime = 0, _emitCarry = 0;
    uint64_t _seed = 0;
};

class ParticleSystem {
public:
    void Add(ParticleEffect* e);
    void Remove(ParticleEffect* e);
    void Evaluate(double dt);
    const std::vector<ParticleEffect*>& Effects() const { return _effects; }

private:
    std::vector<ParticleEffect*> _effects;
};

}  // namespace Platform
