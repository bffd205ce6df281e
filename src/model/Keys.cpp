/*
 * Each key is made on its first call, which registers its default.
 */
#include "model/Keys.h"

namespace Keys {

const Defaults::Key<bool>& watching() {
    static const Defaults::Key<bool> key(QStringLiteral("watching"), true);
    return key;
}

}  // namespace Keys
