#include "platform/core/Particles.h"

#include <algorithm>

namespace Platform {

void ParticleSystem::Add(ParticleEffect* e) { _effects.push_back(e); }
void ParticleSystem::Remove(ParticleEffect* e) { std::erase(_effects, e); }
void ParticleSystem::Evaluate(double) {}

}  // namespace Platform
