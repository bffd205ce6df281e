#include "app/CheckForUpdatesView.h"

#include "app/Updater.h"

CheckForUpdatesView::CheckForUpdatesView(Updater& updater, QObject* parent)
    : QAction(tr("Check for Updates…"), parent),
      model_(new CheckForUpdatesViewModel(this)),
      updater_(&updater) {
    // The model follows the updater from now on: its current value at once, then every change.
    // The connection ends with the model.
    connect(&updater, &Updater::canCheckForUpdatesChanged, model_,
            &CheckForUpdatesViewModel::setCanCheckForUpdates);
    model_->setCanCheckForUpdates(updater.canCheckForUpdates());

    setEnabled(model_->canCheckForUpdates());
    connect(model_, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this,
            &QAction::setEnabled);
    connect(this, &QAction::triggered, this, [this] {
        if (updater_) {
            updater_->checkForUpdates();
        }
    });
}
