#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

// The real Keepsnap binary, started as the desktop starts it, with settings and runtime folders
// of its own, and read from outside: its windows through xdotool, its widgets through the
// accessibility bus.
class KeepsnapProcess {
public:
    // One node of the application's accessibility tree.
    struct Node {
        int depth;
        QString role;
        QString name;
        QString description;
        bool showing;
        bool checked;
        bool selected;
    };

    explicit KeepsnapProcess(const QTemporaryDir& home);
    ~KeepsnapProcess();

    static QString binary();
    QProcessEnvironment environment() const { return environment_; }

    // Starts the first instance.
    void start();
    QProcess& process() { return process_; }
    qint64 pid() const { return process_.processId(); }

    // The application's mapped windows.
    QStringList visibleWindows() const;
    // Waits until exactly `count` windows are mapped.
    bool waitForVisibleWindows(int count,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Types keys into the application's window, as the user would.
    bool typeKeys(const QString& keys);

    QList<Node> accessibilityTree() const;
    bool press(const QString& accessibleName) const;
    // Clicks the middle of the first object with this name, where the accessibility bus says it is.
    bool click(const QString& accessibleName) const;
    // The list rows as "title|badge".
    QStringList rows() const;

    // A full-screen capture for a person to look at, taken only when KEEPSNAP_TEST_SCREENSHOTS
    // names a folder to keep it in (tests write nowhere else unasked); its path, else empty.
    static QString screenshot(const QString& name);

private:
    QProcessEnvironment environment_;
    QProcess process_;
};

// Copies made by another application: each xclip takes the clipboard and serves it until the next
// one takes it over; all of them end with this object.
class XclipCopies {
public:
    ~XclipCopies();
    bool copy(const QString& text);
    // Leaves the clipboard with no owner: nothing is on it.
    void empty();

private:
    std::vector<std::unique_ptr<QProcess>> owners_;
};
