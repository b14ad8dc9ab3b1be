#include "platform/core/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Platform {
namespace {

// A looping effect needs some length, or one frame would start cycles without end.
constexpr double kShortestLoop = 0.01;
// Ages are floats summed frame by frame; a particle may go this much early (far below a frame).
constexpr float kAgeTolerance = 1e-4f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// ParticleEffect

ParticleEffect::~ParticleEffect() {
    // The world frees its objects without callbacks when it ends; do not leave a dangling entry.
    if (_system)
        _system->Remove(this);
}

void ParticleEffect::VisitFields(FieldVisitor& v) {
    Describe(v, "duration", duration);
    Describe(v, "looping", looping);
    Describe(v, "playOnAwake", playOnAwake);
    Describe(v, "emissionRate", emissionRate);
    Describe(v, "burstCount", burstCount);
    Describe(v, "lifetime", lifetime);
    Describe(v, "speed", speed);
    Describe(v, "speedSpread", speedSpread);
    Describe(v, "spreadDegrees", spreadDegrees);
    Describe(v, "directionDegrees", directionDegrees);
    Describe(v, "gravity", gravity);
    Describe(v, "startSize", startSize);
    Describe(v, "endSize", endSize);
    Describe(v, "startColor", startColor);
    Describe(v, "endColor", endColor);
    Describe(v, "maxParticles", maxParticles);
    Describe(v, "picture", picture);
}

void ParticleEffect::VisitOperations(OperationVisitor& v) {
    Operation(v, "Play", [this] { Play(); });
    Operation(v, "Stop", [this](const ActionArgument& argument) {
        const bool* clear = std::get_if<bool>(&argument);
        Stop(clear && *clear);
    });
}

void ParticleEffect::OnCreated() {
    _seed = GetWorld().GetRandom().Next();
}

void ParticleEffect::OnEnabled() {
    _system = &GetWorld().Particles();
    _system->Add(this);
    if (!_awoke) {
        _awoke = true;
        if (playOnAwake)
            Play();
    }
}

void ParticleEffect::OnDisabled() {
    // Nothing of an inactive effect is drawn, so its particles go with it.
    Stop(true);
    if (_system)
        _system->Remove(this);
    _system = nullptr;
}

void ParticleEffect::Play() {
    if (!_system) {
        Log::Warning("the particle effect \"" + Object().Path() +
                     "\" is not active; nothing plays");
        return;
    }
    _emitting = true;
    _burstDue = true;
    _cycleStart = GetWorld().Time();
    _emitTime = 0;
    _emitCarry = 0;
}

void ParticleEffect::Stop(bool clear) {
    _emitting = false;
    _burstDue = false;
    if (clear)
        _particles.clear();
}

bool ParticleEffect::IsPlaying() const {
    return _emitting || !_particles.empty();
}

float ParticleEffect::SizeOf(const Particle& p) const {
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    return Lerp(startSize, endSize, Clamp01(t));
}

Color ParticleEffect::ColorOf(const Particle& p) const {
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    return Lerp(startColor, endColor, t);
}

float ParticleEffect::NextUnit() {
    // SplitMix64 over the effect's own state: tiny, and the same on every platform.
    uint64_t z = (_seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEffect::Advance(Particle& p, float seconds) const {
    p.velocity.y += gravity * seconds;
    p.position = p.position + p.velocity * seconds;
    p.rotation += p.spin * seconds;
}

void ParticleEffect::Emit(int count, double age) {
    if (age + kAgeTolerance >= lifetime)
        return;  // born and gone within the step
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        Particle p;
        float degrees = directionDegrees + (NextUnit() - 0.5f) * spreadDegrees;
        float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        float s = speed * (1 + (NextUnit() * 2 - 1) * speedSpread);
        p.velocity = {std::cos(radians) * s, std::sin(radians) * s};
        p.rotation = NextUnit() * 360;
        p.spin = (NextUnit() * 2 - 1) * 90;
        p.lifetime = lifetime;
        p.age = static_cast<float>(std::max(0.0, age));
        Advance(p, p.age);
        _particles.push_back(p);
    }
}

void ParticleEffect::Simulate(double dt) {
    float step = static_cast<float>(dt);
    for (Particle& p : _particles) {
        p.age += step;
        Advance(p, step);
    }
    std::erase_if(_particles,
                  [](const Particle& p) { return p.age + kAgeTolerance >= p.lifetime; });

    if (!_emitting)
        return;
    const double cycle =
        looping ? std::max<double>(duration, kShortestLoop) : std::max(0.0f, duration);
    double now = GetWorld().Time() - _cycleStart;  // seconds into the current cycle
    for (;;) {
        if (_burstDue) {
            _burstDue = false;
            Emit(burstCount, now);
        }
        bool cycleOver = now + kTimeEpsilon >= cycle;
        double end = cycleOver ? cycle : now;
        if (emissionRate > 0 && end > _emitTime) {
            // The m-th particle owed falls due when the running count crosses m; the tolerance
            // keeps rounding from losing the particle due exactly at a cycle's end.
            double owed = _emitCarry + emissionRate * (end - _emitTime);
            double whole = std::floor(owed + 1e-9);
            _emitCarry = owed - whole;
            // More than the cap in one step (a long frame) would be dropped anyway.
            int due =
                static_cast<int>(std::min(whole, static_cast<double>(std::max(0, maxParticles))));
            for (int m = 1; m <= due; ++m)
                Emit(1, (now - end) + (owed - m) / emissionRate);
        }
        _emitTime = std::max(_emitTime, end);
        if (!cycleOver)
            break;
        if (!looping) {
            _emitting = false;
            break;
        }
        _cycleStart += cycle;
        now = std::max(0.0, now - cycle);
        _emitTime = 0;
        _emitCarry = 0;
        _burstDue = true;
    }
}

// ---------------------------------------------------------------------------------------------
// ParticleSystem

void ParticleSystem::Add(ParticleEffect* e) {
    if (std::find(_effects.begin(), _effects.end(), e) == _effects.end())
        _effects.push_back(e);
}

void ParticleSystem::Remove(ParticleEffect* e) {
    std::erase(_effects, e);
}

void ParticleSystem::Evaluate(double dt) {
    // Simulation calls no game code, so the list cannot change meanwhile.
    for (ParticleEffect* e : _effects)
        e->Simulate(dt);
}

}  // namespace Platform
