/*
 * Counts each contact's begin and end before logging both objects' paths, so the totals can be
 * read without the log.
 */
#include "app/ContactLogger.h"

#include "platform/core/Log.h"

namespace App {

void ContactLogger::ContactBegins(Platform::SceneObject& other) {
    ++_begins;
    Platform::Log::Info(Object().Path() + " touches " + other.Path());
}

void ContactLogger::ContactEnds(Platform::SceneObject& other) {
    ++_ends;
    Platform::Log::Info(Object().Path() + " is free of " + other.Path());
}

}  // namespace App
