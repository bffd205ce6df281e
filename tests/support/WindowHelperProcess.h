#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>

#include <functional>

// A keepsnap-window-helper process (tests/helpers/window) and the X windows it opened. Ends the
// process when it goes.
class WindowHelperProcess {
public:
    // Starts the helper and waits until its `windows` windows are mapped or managed.
    explicit WindowHelperProcess(const QStringList& arguments, int windows = 1);
    ~WindowHelperProcess();
    WindowHelperProcess(const WindowHelperProcess&) = delete;
    WindowHelperProcess& operator=(const WindowHelperProcess&) = delete;

    // All windows came up.
    bool ready() const { return ready_; }
    quint32 window(int index = 0) const { return windows_.value(index); }
    const QList<quint32>& windows() const { return windows_; }
    qint64 pid() const { return process_.processId(); }
    // Asks the window manager to activate (raise and focus) one of the windows.
    void activate(int index = 0);
    // Asks again every half second until `done` holds, for a window manager that lets a request
    // pass while it is busy; false when `done` never held within the time.
    bool activateUntil(const std::function<bool()>& done, int index = 0, int timeoutMs = 10000);

    // The helper's path: under KEEPSNAP_TEST_BIN (the build folder), else beside the build
    // folder of the running program.
    static QString program();

private:
    QProcess process_;
    QList<quint32> windows_;
    bool ready_ = false;
};
