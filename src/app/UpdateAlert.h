#pragma once

#include "app/Updater.h"

class QMessageBox;
class QWidget;

// Tells the user what a check for updates found: up to date, a newer version with its download
// link, or why the check failed. The message box is not modal and deletes itself when closed.
namespace UpdateAlert {

QMessageBox* show(const UpdateCheckResult& result, QWidget* parent = nullptr);

}  // namespace UpdateAlert
