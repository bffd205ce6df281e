/*
 * Default platform services used until others are installed. The workspace knows no applications,
 * names or icons, and opening a file viewer does nothing. The window server answers every query
 * with an empty list. Only the screens are real: they are read from Qt. Each `makeDefault` returns
 * a new shared instance, so services made at different times share no state.
 */
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class EmptyWorkspace : public Workspace {
public:
    RunningApplicationPtr frontmostApplication() const override { return nullptr; }
    RunningApplicationPtr runningApplication(qint64) const override { return nullptr; }
    std::optional<QUrl> urlForApplication(const QString&) const override { return std::nullopt; }
    std::optional<QString> localizedName(const QUrl&) const override { return std::nullopt; }
    QIcon icon(const QString&) const override { return {}; }
    void activateFileViewerSelecting(const QList<QUrl>&) override {}
};

class EmptyWindowServer : public WindowServer {
public:
    // An empty list rather than none, so the query counts as answered and simply finds no windows.
    std::optional<QVariantList> windowList(quint32, quint32) const override {
        return QVariantList{};
    }
};

class QtScreens : public Screens {
public:
    QList<QRectF> frames() const override {
        QList<QRectF> frames;
        // Before a QGuiApplication exists there are no screens to ask, so the list stays empty.
        if (QGuiApplication::instance() == nullptr) {
            return frames;
        }
        for (const QScreen* screen : QGuiApplication::screens()) {
            // Each frame is the screen's geometry in device-independent pixels, converted to
            // QRectF.
            frames.append(QRectF(screen->geometry()));
        }
        return frames;
    }
};

}  // namespace

std::shared_ptr<Workspace> Workspace::makeDefault() {
    return std::make_shared<EmptyWorkspace>();
}

std::shared_ptr<WindowServer> WindowServer::makeDefault() {
    return std::make_shared<EmptyWindowServer>();
}

std::shared_ptr<Screens> Screens::makeDefault() {
    return std::make_shared<QtScreens>();
}
