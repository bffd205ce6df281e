#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs the event loop until `done` holds or `timeout` passes; true when it held.
bool spinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// How often a 10 ms timer ticked since it was made, and the longest time the event loop let it
// wait between two ticks.
class TickGapMeter {
public:
    TickGapMeter();
    qint64 longestGapMs() const { return longest_; }
    int ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

// Other X clients on the test display: xclip and keepsnap-clipboard-owner. Every client
// started here is ended when the object goes.
class ClipboardClients {
public:
    ~ClipboardClients();

    // Starts xclip owning the CLIPBOARD with `data` under `target`.
    QProcess& copy(const QString& target, const QByteArray& data);
    // Starts keepsnap-clipboard-owner with `arguments` and waits until it owns the CLIPBOARD.
    QProcess& own(const QStringList& arguments);
    // The same through `program`: a link to keepsnap-clipboard-owner under another name, or a
    // program that runs the command line it is given.
    QProcess& ownThrough(const QString& program, const QStringList& arguments);
    static QString ownerProgram();
    // Starts keepsnap-clipboard-owner with `arguments` and --when-free: it takes the CLIPBOARD
    // the moment no one owns it. Returns once it waits.
    QProcess& ownWhenFree(const QStringList& arguments);
    // Reads `process`'s output until it holds `text`, at most `timeout`; what was read, or
    // none when `text` did not come.
    static std::optional<QByteArray> readUntil(
        QProcess& process, const QByteArray& text,
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Starts `program`, with no output, for a copy made by the processes it runs.
    QProcess& run(const QString& program, const QStringList& arguments);
    // What xclip reads from the CLIPBOARD for `target`; none when the owner refuses it.
    std::optional<QByteArray> paste(const QString& target);
    // What keepsnap-clipboard-multiple reads for `targets` in one MULTIPLE request, a line
    // each; none when the owner refuses MULTIPLE.
    std::optional<QByteArray> pasteMultiple(const QStringList& targets);

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};
