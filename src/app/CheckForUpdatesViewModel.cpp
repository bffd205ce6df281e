/*
 * Stores whether an update check is allowed; emits only on real changes.
 */
#include "app/CheckForUpdatesViewModel.h"

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool value) {
    if (canCheckForUpdates_ == value) {
        return;
    }
    canCheckForUpdates_ = value;
    emit canCheckForUpdatesChanged(value);
}
