#include "platform/core/Animation.h"

#include <algorithm>

namespace Platform {

void AnimationSystem::Add(AnimationController* c) { _controllers.push_back(c); }
void AnimationSystem::Remove(AnimationController* c) { std::erase(_controllers, c); }
void AnimationSystem::Evaluate(double) {}

}  // namespace Platform
