#pragma once

#include "platform/Defaults.h"

namespace Keys {

// Whether new copies are recorded. One key for the whole process, made on first use.
const Defaults::Key<bool>& watching();

}  // namespace Keys
