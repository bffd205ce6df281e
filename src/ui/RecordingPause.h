#pragma once

#include "platform/Defaults.h"

#include <chrono>
#include <functional>

// The moment of a copy back during which recording is off. The pause is held in memory only
// (Defaults::Key::hold), so the preferences file keeps the user's choice whatever ends the
// process. `resume` runs after `delay`, or at once when the application quits before then.
namespace RecordingPause {

void resumeAfter(const Defaults::Key<bool>& watching, std::chrono::milliseconds delay,
                 std::function<void()> resume);

}  // namespace RecordingPause
