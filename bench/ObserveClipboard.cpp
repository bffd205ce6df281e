// Diagnostic, not a benchmark: watches the desktop's clipboard the way the application does and
// prints one line for every change the observer publishes, with the source it names and the
// first item's types, so that attribution can be checked against real applications:
//   DISPLAY=:N build/bench/ObserveClipboard [--as-keepsnap]
// With --as-keepsnap it is Keepsnap as installed: named "keepsnap" after its desktop entry, with a
// window of its own that can be brought to the front. Runs until interrupted.
#include "capture/PasteboardObservable.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

namespace {

QString describe(const SystemPasteboard::ContentsInfo& info, const SystemPasteboard& pasteboard) {
    const auto items = pasteboard.items();
    const QStringList types = items.empty() ? QStringList() : items.front()->types();
    return QStringLiteral("%1 id=%2 source=%3 url=%4 types=[%5]")
        .arg(info.created.toString(Qt::ISODateWithMs), info.id.toString(QUuid::WithoutBraces),
             info.sourceAppBundleIdentifier.value_or(QStringLiteral("(none)")),
             info.sourceAppURL ? info.sourceAppURL->toString() : QStringLiteral("(none)"),
             types.join(QStringLiteral(", ")));
}

}  // namespace

int main(int argc, char** argv) {
    // The screens (for the window list's filter) come from Qt's X11 platform.
    QApplication app(argc, argv);
    const bool asKeepsnap = QCoreApplication::arguments().contains(QStringLiteral("--as-keepsnap"));
    QWidget window;
    if (asKeepsnap) {
        QApplication::setApplicationName(QStringLiteral("keepsnap"));
        QApplication::setDesktopFileName(QStringLiteral("keepsnap"));
        window.setWindowTitle(QStringLiteral("Keepsnap"));
        window.resize(500, 400);
        window.show();
    }
    LinuxPlatform::Installation platform;
    const std::shared_ptr<SystemPasteboard> clipboard = SystemPasteboard::general();
    SystemPasteboard::Observable observer(clipboard);
    QTextStream out(stdout);
    QObject::connect(&observer, &PasteboardObservable::infoChanged,
                     [&] { out << describe(*observer.info(), *clipboard) << Qt::endl; });
    out << "watching the clipboard of " << qEnvironmentVariable("DISPLAY") << Qt::endl;
    platform.endProcessOnExit();
    const int code = QApplication::exec();
    platform.shutdown(code);
    return code;
}
