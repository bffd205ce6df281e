#pragma once

#include "app/CheckForUpdatesViewModel.h"

#include <QAction>
#include <QPointer>

class Updater;

// The "Check for Updates…" menu command: enabled exactly while the updater may start a check;
// each use starts one check.
class CheckForUpdatesView : public QAction {
    Q_OBJECT

public:
    CheckForUpdatesView(Updater& updater, QObject* parent = nullptr);

    const CheckForUpdatesViewModel& checkForUpdatesViewModel() const { return *model_; }

private:
    CheckForUpdatesViewModel* model_;
    QPointer<Updater> updater_;
};
