/*
 * Owns an Updater by value and shows each result over whichever window is active when it arrives.
 * Without startingUpdater the updater is not started here, so checks stay disabled.
 */
#include "app/UpdaterController.h"

#include "app/UpdateAlert.h"

#include <QApplication>

UpdaterController::UpdaterController(bool startingUpdater, QObject* parent)
    : UpdaterController(Updater::buildConfiguration(), startingUpdater, parent) {}

UpdaterController::UpdaterController(Updater::Configuration configuration, bool startingUpdater,
                                     QObject* parent)
    : QObject(parent), updater_(std::move(configuration)) {
    connect(&updater_, &Updater::checkFinished, this, [](const UpdateCheckResult& result) {
        UpdateAlert::show(result, QApplication::activeWindow());
    });
    if (startingUpdater) {
        updater_.start();
    }
}
