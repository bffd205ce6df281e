#pragma once

#include "platform/Defaults.h"

#include <chrono>
#include <functional>

// The moment of a copy back during which recording is off. `resume` runs after `delay`, or at
// once when the application quits before then: the pause is stored in the user's preferences,
// and a quit must not leave recording off for every later launch.
namespace RecordingPause {

void resumeAfter(const Defaults::Key<bool>& watching, std::chrono::milliseconds delay,
                 std::function<void()> resume);

}  // namespace RecordingPause
