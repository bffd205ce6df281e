/*
 * Builds a message box for one UpdateCheckResult, choosing its icon, title and texts by the
 * outcome, and returns it already open. Each version, link and failure reason is HTML-escaped
 * before it goes in, so text from the feed or the network cannot bring its own markup.
 */
#include "app/UpdateAlert.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace UpdateAlert {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateAlert", text);
}

}  // namespace

QMessageBox* show(const UpdateCheckResult& result, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    // Once closed, the box deletes itself, so the returned pointer must not be kept after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setStandardButtons(QMessageBox::Ok);
    switch (result.outcome) {
        case UpdateCheckResult::Outcome::upToDate:
            box->setIcon(QMessageBox::Information);
            box->setWindowTitle(tr("You’re up to date!"));
            box->setText(tr("You’re up to date!"));
            box->setInformativeText(tr("Keepsnap %1 is the newest version available.")
                                        .arg(result.currentVersion.toHtmlEscaped()));
            break;
        case UpdateCheckResult::Outcome::updateAvailable:
            box->setIcon(QMessageBox::Information);
            box->setWindowTitle(tr("A new version of Keepsnap is available!"));
            box->setText(tr("A new version of Keepsnap is available!"));
            // Rich text with browser interaction makes the link clickable: the href holds the
            // fully encoded URL and the visible text holds its display form.
            box->setTextFormat(Qt::RichText);
            box->setTextInteractionFlags(Qt::TextBrowserInteraction);
            box->setInformativeText(
                tr("Keepsnap %1 is available; you have %2.<br><a href=\"%3\">%4</a>")
                    .arg(result.latestVersion.toHtmlEscaped(),
                         result.currentVersion.toHtmlEscaped(),
                         result.downloadLink.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                         result.downloadLink.toDisplayString().toHtmlEscaped()));
            break;
        case UpdateCheckResult::Outcome::failed:
            box->setIcon(QMessageBox::Warning);
            box->setWindowTitle(tr("Update Error!"));
            box->setText(tr("Keepsnap could not check for updates."));
            box->setInformativeText(result.failureReason.toHtmlEscaped());
            break;
    }
    // open() returns at once, unlike exec(), so the event loop keeps running while the box is up.
    box->open();
    return box;
}

}  // namespace UpdateAlert
