#pragma once

#include "app/Updater.h"

#include <QObject>

// The updater and what shows its results: made once at start-up, for the life of the process.
class UpdaterController : public QObject {
    Q_OBJECT

public:
    // The running build's updater, started when `startingUpdater`.
    explicit UpdaterController(bool startingUpdater, QObject* parent = nullptr);
    UpdaterController(Updater::Configuration configuration, bool startingUpdater,
                      QObject* parent = nullptr);

    Updater& updater() { return updater_; }

private:
    Updater updater_;
};
