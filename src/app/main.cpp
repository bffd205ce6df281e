#include "app/BuildInfo.h"
#include "app/KeepsnapApp.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>

// The one place where the Linux services are put behind the platform interfaces.
int main(int argc, char** argv) {
    // In a Wayland session the clipboard can be watched only through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keepsnap"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keepsnap"));
    QApplication::setApplicationVersion(QString::fromUtf8(keepsnapVersion));
    QApplication::setDesktopFileName(QStringLiteral("keepsnap"));

    SingleInstance instance;
    if (!instance.claim()) {
        return instance.activateRunningInstance() ? 0 : 1;
    }

    // Owns the clipboard thread: declared before everything that uses the services.
    LinuxPlatform::Installation platform;
    KeepsnapApp keepsnap;
    QObject::connect(&instance, &SingleInstance::activationRequested, &keepsnap,
                     &KeepsnapApp::showWindow);
    const TerminationSignals quitOnTermination;
    keepsnap.launch();
    // Qt ends the process with exit() when the X server goes away.
    platform.endProcessOnExit();
    QApplication::exec();
    // A thread may be stuck in a read that never returns (a FIFO, a hung network mount).
    // Preferences are saved as they change: with one still running, the process ends here.
    platform.shutdown(0);
    return 0;
}
