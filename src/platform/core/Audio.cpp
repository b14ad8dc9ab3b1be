#include "platform/core/Audio.h"

#include <algorithm>

namespace Platform {

AudioSystem::AudioSystem(World& world) : _world(&world) {}
void AudioSystem::Add(PlaybackChannel* c) { _channels.push_back(c); }
void AudioSystem::Remove(PlaybackChannel* c) { std::erase(_channels, c); }
void AudioSystem::Update(double) {}

}  // namespace Platform
