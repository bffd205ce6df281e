#include "KeepsnapProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <functional>
#include <memory>

#ifdef KEEPSNAP_TEST_SEAMS

namespace {

QString helper(const QString& name) {
    return qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/" + name;
}

// What the sanitizers print when they find a fault; the process may still end with status 0.
bool reportsFault(const QByteArray& errors) {
    return errors.contains("AddressSanitizer") || errors.contains("LeakSanitizer") ||
           errors.contains("runtime error:");
}

// Another client owns the CLIPBOARD with `targets` (pairs of target and text) until it ends.
std::unique_ptr<QProcess> startOwner(const QList<QPair<QString, QString>>& targets,
                                     const QProcessEnvironment& environment) {
    auto owner = std::make_unique<QProcess>();
    owner->setProcessEnvironment(environment);
    QStringList arguments;
    for (const auto& [target, text] : targets) {
        arguments << "--text" << target << text;
    }
    owner->start(helper("keepsnap-clipboard-owner"), arguments);
    owner->waitForStarted(5000);
    return owner;
}

// Other clients whose runs a case ends with it.
struct Clients {
    ~Clients() {
        for (auto& client : started) {
            client->kill();
            client->waitForFinished(5000);
        }
    }
    std::vector<std::unique_ptr<QProcess>> started;
};

// Brings Keepsnap's clipboard thread to the place it is held at.
using Trigger = std::function<void(KeepsnapProcess&, Clients&)>;

// Any copy: the new owner is identified as its offer is read.
void copyText(KeepsnapProcess& keepsnap, Clients& clients) {
    clients.started.push_back(startOwner({{"UTF8_STRING", "copied"}}, keepsnap.environment()));
}

// An RTF copy, copied back from Keepsnap, then asked for as plain text: Keepsnap converts it.
void askForPlainTextOfRtf(KeepsnapProcess& keepsnap, Clients& clients) {
    clients.started.push_back(
        startOwner({{"text/rtf", R"({\rtf1\ansi held {\b here}})"}}, keepsnap.environment()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepsnap.rows().size() == 1; }, 10000));
    ASSERT_TRUE(keepsnap.press("Copy item back to the main clipboard"));
    // Never answered while the thread is held: it runs until the case ends.
    auto paste = std::make_unique<QProcess>();
    paste->start("xclip", {"-selection", "clipboard", "-o", "-t", "UTF8_STRING"});
    clients.started.push_back(std::move(paste));
}

struct Place {
    const char* name;
    Trigger trigger;
};

struct Quit {
    const char* name;
    std::function<void(KeepsnapProcess&)> send;
};

// Reads what the process writes on standard error into `errors` until it holds `text`, for at
// most `ms`.
bool waitForError(KeepsnapProcess& keepsnap, const QByteArray& text, QByteArray& errors, int ms) {
    return QTest::qWaitFor(
        [&] {
            errors += keepsnap.process().readAllStandardError();
            return errors.contains(text);
        },
        ms);
}

}  // namespace

// A quit while the clipboard thread is busy (here: held for good, as a read that never returns
// would hold it) ends the process at once and with status 0: the application stops the thread,
// or ends without destroying what the thread still uses. A fault the sanitizers see fails it.
TEST(KeepsnapProcess, QuitEndsCleanlyWhileTheClipboardThreadIsBusy) {
    const Place places[] = {
        {"identification", copyText},
        {"offer", copyText},
        {"conversion", askForPlainTextOfRtf},
    };
    const Quit quits[] = {
        {"Ctrl+Q", [](KeepsnapProcess& keepsnap) { ASSERT_TRUE(keepsnap.typeKeys("ctrl+q")); }},
        {"SIGTERM", [](KeepsnapProcess& keepsnap) { keepsnap.process().terminate(); }},
    };
    for (const Place& place : places) {
        for (const Quit& quit : quits) {
            SCOPED_TRACE(std::string(place.name) + ", " + quit.name);
            QTemporaryDir home;
            KeepsnapProcess keepsnap(home);
            QProcessEnvironment environment = keepsnap.environment();
            environment.insert("KEEPSNAP_HOLD_CLIPBOARD_THREAD", place.name);
            keepsnap.process().setProcessEnvironment(environment);
            keepsnap.start();
            ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));

            Clients clients;
            place.trigger(keepsnap, clients);
            if (testing::Test::HasFatalFailure()) {
                return;
            }
            QByteArray errors;
            EXPECT_TRUE(waitForError(keepsnap, QByteArray("clipboard thread held in ") + place.name,
                                     errors, 10000))
                << errors.toStdString();

            quit.send(keepsnap);
            // Bounded, generously for a loaded machine: without an owner that ends the thread,
            // the process never ends at all.
            ASSERT_TRUE(keepsnap.process().waitForFinished(20000)) << "the process hangs";
            errors += keepsnap.process().readAllStandardError();
            EXPECT_EQ(keepsnap.process().exitStatus(), QProcess::NormalExit)
                << errors.toStdString();
            EXPECT_EQ(keepsnap.process().exitCode(), 0) << errors.toStdString();
            EXPECT_FALSE(reportsFault(errors)) << errors.toStdString();
            if (quit.name == std::string("Ctrl+Q")) {
                // xdotool can leave keys it sent held down once their window is gone.
                QProcess::execute("xdotool", {"keyup", "ctrl", "q"});
            }
        }
    }
}

namespace {

// An X server of the test's own, which the test may end.
class PrivateDisplay {
public:
    PrivateDisplay() {
        QTemporaryFile number;
        if (!number.open()) {
            return;
        }
        // -displayfd picks a free display and writes its number to that descriptor.
        server_.setStandardOutputFile(number.fileName());
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) {
            return;
        }
        [[maybe_unused]] const bool named = QTest::qWaitFor(
            [&] {
                number.seek(0);
                name_ = QString::fromLatin1(number.readAll()).trimmed();
                return !name_.isEmpty();
            },
            10000);
    }
    ~PrivateDisplay() { end(); }

    // ":N", or empty when the server did not start.
    QString name() const { return name_.isEmpty() ? QString() : ":" + name_; }
    void end() {
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    QString name_;
};

}  // namespace

// When the X server goes away, the process ends on its own without a crash or a fault the
// sanitizers see, whether its clipboard thread is idle or busy (its status may be non-zero).
TEST(KeepsnapProcess, EndsCleanlyWhenTheXServerGoesAway) {
    for (const char* held : {"", "identification", "offer"}) {
        SCOPED_TRACE(*held == 0 ? "idle" : held);
        PrivateDisplay display;
        ASSERT_FALSE(display.name().isEmpty());
        QTemporaryDir home;
        KeepsnapProcess keepsnap(home);
        QProcessEnvironment environment = keepsnap.environment();
        environment.insert("DISPLAY", display.name());
        environment.insert("KEEPSNAP_HOLD_CLIPBOARD_THREAD", held);
        // No accessibility bus on that display.
        environment.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        keepsnap.process().setProcessEnvironment(environment);
        keepsnap.start();

        Clients clients;
        QByteArray errors;
        if (*held != 0) {
            // Copies until Keepsnap is up and has taken it in.
            clients.started.push_back(startOwner({{"UTF8_STRING", "copied"}}, environment));
            ASSERT_TRUE(waitForError(keepsnap, QByteArray("clipboard thread held in ") + held,
                                     errors, 20000))
                << errors.toStdString();
        } else {
            // Up once its window is mapped.
            QProcessEnvironment there = QProcessEnvironment::systemEnvironment();
            there.insert("DISPLAY", display.name());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QProcess search;
                    search.setProcessEnvironment(there);
                    search.start("xdotool", {"search", "--onlyvisible", "--pid",
                                             QString::number(keepsnap.pid())});
                    search.waitForFinished(5000);
                    return !search.readAllStandardOutput().trimmed().isEmpty();
                },
                20000));
        }

        display.end();
        ASSERT_TRUE(keepsnap.process().waitForFinished(20000)) << "the process hangs";
        errors += keepsnap.process().readAllStandardError();
        EXPECT_EQ(keepsnap.process().exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_FALSE(reportsFault(errors)) << errors.toStdString();
    }
}

#endif
