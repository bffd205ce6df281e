/*
 * Backs the workspace with a temporary folder and hashes. Installing writes a desktop entry and
 * records its location and name; running and frontmost applications are only what the test set.
 * Every query bumps its own counter.
 */
#include "fakes/FakeWorkspace.h"

#include <QDir>
#include <QFile>

FakeWorkspace::FakeWorkspace() {
    // The applications subfolder must exist before installApplication opens files inside it.
    QDir(folder_.path()).mkpath(QStringLiteral("applications"));
}

QUrl FakeWorkspace::installApplication(const QString& bundleIdentifier, const QString& name) {
    // For example, installApplication("org.example.Editor") writes
    // applications/org.example.Editor.desktop with that identifier as its name.
    const QString shownName = name.isEmpty() ? bundleIdentifier : name;
    const QString path =
        folder_.filePath(QStringLiteral("applications/") + bundleIdentifier + ".desktop");
    QFile entry(path);
    // If the file cannot be opened nothing is written, yet the location is still recorded and
    // returned.
    if (entry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        entry.write("[Desktop Entry]\nType=Application\nExec=true\nName=" + shownName.toUtf8() +
                    "\n");
    }
    const QUrl location = QUrl::fromLocalFile(path);
    // Installing the same identifier again replaces its location; names are keyed by location.
    installed_.insert(bundleIdentifier, location);
    names_.insert(location, shownName);
    return location;
}

void FakeWorkspace::addRunningApplication(RunningApplicationPtr app) {
    // Null applications are ignored; a second application with the same process identifier
    // replaces the first.
    if (app) {
        running_.insert(app->processIdentifier(), std::move(app));
    }
}

RunningApplicationPtr FakeWorkspace::frontmostApplication() const {
    ++calls_.frontmostApplication;
    return frontmost_;
}

RunningApplicationPtr FakeWorkspace::runningApplication(qint64 processIdentifier) const {
    ++calls_.runningApplication;
    // An unknown identifier yields a null pointer.
    return running_.value(processIdentifier);
}

std::optional<QUrl> FakeWorkspace::urlForApplication(const QString& bundleIdentifier) const {
    ++calls_.urlForApplication;
    const auto found = installed_.constFind(bundleIdentifier);
    return found == installed_.constEnd() ? std::nullopt : std::optional<QUrl>(*found);
}

std::optional<QString> FakeWorkspace::localizedName(const QUrl& location) const {
    ++calls_.localizedName;
    const auto found = names_.constFind(location);
    return found == names_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QIcon FakeWorkspace::icon(const QString&) const {
    ++calls_.icon;
    // Always returns an empty icon, whatever the path.
    return {};
}

void FakeWorkspace::activateFileViewerSelecting(const QList<QUrl>& urls) {
    ++calls_.activateFileViewerSelecting;
    revealed_.append(urls);
}
