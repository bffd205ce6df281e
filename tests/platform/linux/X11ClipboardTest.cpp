#include "ClipboardClients.h"
#include "FakeProc.h"
#include "QtPrinters.h"
#include "WindowManagerRecord.h"

#include "platform/TypeIdentifier.h"
#include "platform/linux/X11Clipboard.h"
#include "support/WholeTextCases.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

using namespace std::chrono_literals;

using Contents = MemoryPasteboard::ItemContents;

// An item's types with their strings, to compare with what a case expects. The clients here are
// this process's children, which the clipboard marks as having no source; the attribution tests
// check that marker.
Contents contentsOf(const SystemPasteboardItemPtr& item) {
    Contents contents;
    for (const QString& type : item->types()) {
        if (type == QLatin1String("org.nspasteboard.source") &&
            item->stringForType(type) == QString()) {
            continue;
        }
        contents.append({type, item->stringForType(type)});
    }
    return contents;
}

QList<Contents> contentsOf(const SystemPasteboard& pasteboard) {
    QList<Contents> all;
    for (const auto& item : pasteboard.items()) {
        all.append(contentsOf(item));
    }
    return all;
}

// Waits, with the event loop running, until the clipboard has counted `count` changes.
bool reaches(const X11Clipboard& clipboard, qint64 count, std::chrono::milliseconds timeout = 5s) {
    return spinUntil([&] { return clipboard.changeCount() >= count; }, timeout);
}

// The id the server gives a name it has never seen: ids are handed out in order, so the
// difference between two such ids counts the atoms made in between.
xcb_atom_t freshAtom() {
    static int probes = 0;
    xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    const QByteArray name = "KEEPSNAP_TEST_PROBE_" +
                            QByteArray::number(QCoreApplication::applicationPid()) + "_" +
                            QByteArray::number(++probes);
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    xcb_disconnect(c);
    return atom;
}

const QString plainText = QStringLiteral("public.utf8-plain-text");
const QString rtf = QStringLiteral("public.rtf");

class X11ClipboardTest : public testing::Test {
protected:
    ClipboardClients clients;
};

struct CopyCase {
    const char* name;
    QString target;
    QByteArray data;
    QList<Contents> expected;
};

TEST_F(X11ClipboardTest, EveryCopyIsOneChangeWithItsTypesAndStrings) {
    const QString unknown = QStringLiteral("application/x-keepsnap-test");
    const CopyCase cases[] = {
        {"text", "UTF8_STRING", "h\xc3\xa9llo", {{{plainText, QString("h\u00e9llo")}}}},
        {"the same text again",
         "UTF8_STRING",
         "h\xc3\xa9llo",
         {{{plainText, QString("h\u00e9llo")}}}},
        {"rich text", "text/rtf", "{\\rtf1 hi}", {{{rtf, QString("{\\rtf1 hi}")}}}},
        {"two files",
         "text/uri-list",
         "file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n",
         {{{"public.file-url", QString("file:///tmp/a.txt")}},
          {{"public.file-url", QString("file:///tmp/b%20c.txt")}}}},
        {"a web address",
         "text/uri-list",
         "# from a browser\nhttps://example.org/\n",
         {{{"public.url", QString("https://example.org/")}}}},
        {"an unknown target",
         unknown,
         "private",
         {{{TypeIdentifiers::dynamicIdentifierForPasteboardType(unknown), QString("private")}}}},
        {"a target named like an identifier",
         "org.nspasteboard.source",
         "com.example.editor",
         {{{"org.nspasteboard.source", QString("com.example.editor")}}}},
        {"an image", "image/png", "\x89PNG\r\n\x1a\n", {{{"public.png", std::nullopt}}}},
    };
    X11Clipboard clipboard;
    std::vector<SystemPasteboardItemPtr> previous = clipboard.items();
    for (const CopyCase& copy : cases) {
        SCOPED_TRACE(copy.name);
        const qint64 before = clipboard.changeCount();
        clients.copy(copy.target, copy.data);
        ASSERT_TRUE(reaches(clipboard, before + 1));
        spinUntil([] { return false; }, 100ms);  // room for a wrong second change to show
        EXPECT_EQ(clipboard.changeCount(), before + 1);
        EXPECT_EQ(contentsOf(clipboard), copy.expected);
        // Each change makes new items; reading again without a change gives the same ones.
        const auto items = clipboard.items();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(clipboard.items(), items);
        for (const auto& item : previous) {
            EXPECT_EQ(std::count(items.begin(), items.end(), item), 0);
        }
        previous = items;
    }
}

TEST_F(X11ClipboardTest, TheOwnerFoundAtStartIsReadAsOneChange) {
    clients.own({"--text", "UTF8_STRING", "already there"});
    X11Clipboard clipboard;
    EXPECT_EQ(clipboard.changeCount(), 0);
    EXPECT_TRUE(clipboard.items().empty());
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("already there")}}}));
}

TEST_F(X11ClipboardTest, StartUpCanWaitForTheOwnerFoundAtStartWithinABound) {
    clients.own({"--text", "UTF8_STRING", "already there"});
    X11Clipboard clipboard;
    clipboard.waitForInitialContents(2s);
    EXPECT_EQ(clipboard.changeCount(), 1);
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("already there")}}}));

    clients.own({"--text", "UTF8_STRING", "slow", "--hang", "UTF8_STRING"});
    X11Clipboard stuck;
    QElapsedTimer waited;
    waited.start();
    stuck.waitForInitialContents(300ms);
    EXPECT_LT(waited.elapsed(), 900) << "a stuck owner must not hold start-up past the bound";
}

TEST_F(X11ClipboardTest, ContentsAtStartFromASlowOwnerAreToldApartFromLaterCopies) {
    clients.own({"--delay", "500", "--text", "UTF8_STRING", "at start"});
    X11Clipboard clipboard;
    clipboard.waitForInitialContents(100ms);
    EXPECT_TRUE(clipboard.initialContentsPending());
    EXPECT_TRUE(clipboard.items().empty());
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_FALSE(clipboard.initialContentsPending());
    EXPECT_TRUE(clipboard.holdsLateInitialContents());
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("at start")}}}));

    clients.copy("UTF8_STRING", "later");
    ASSERT_TRUE(reaches(clipboard, 2));
    EXPECT_FALSE(clipboard.holdsLateInitialContents());

    // Replaced before they were read: the change that replaced them is an ordinary one.
    clients.own({"--delay", "500", "--text", "UTF8_STRING", "never read"});
    X11Clipboard replaced;
    EXPECT_TRUE(replaced.initialContentsPending());
    clients.own({"--text", "UTF8_STRING", "replacing"});
    ASSERT_TRUE(reaches(replaced, 2));
    EXPECT_FALSE(replaced.initialContentsPending());
    EXPECT_FALSE(replaced.holdsLateInitialContents());
    EXPECT_EQ(contentsOf(replaced), (QList<Contents>{{{plainText, QString("replacing")}}}));

    // Or by the application's own write.
    clients.own({"--delay", "500", "--text", "UTF8_STRING", "never read"});
    X11Clipboard written;
    written.clearContents();
    EXPECT_FALSE(written.initialContentsPending());
    EXPECT_FALSE(written.holdsLateInitialContents());
}

TEST_F(X11ClipboardTest, AnUnansweredTargetIsLeftOutWhileTheMainThreadKeepsTurning) {
    clients.own({"--text", "UTF8_STRING", "answered", "--text", "text/html", "<b>never</b>",
                 "--text", "text/rtf", "{\\rtf1 after}", "--hang", "text/html"});
    TickGapMeter gaps;
    QElapsedTimer elapsed;
    elapsed.start();
    X11Clipboard clipboard;
    ASSERT_TRUE(reaches(clipboard, 1));
    const qint64 snapshotMs = elapsed.elapsed();
    // The one-second wait for text/html, and little else.
    EXPECT_LT(snapshotMs, 3000);
    // A main thread that waited with the reader would have ticked once or twice in that second.
    // How long its longest turn is, is the hostile-input benchmark's figure.
    EXPECT_GE(gaps.ticks(), 20);
    RecordProperty("SnapshotMs", int(snapshotMs));
    RecordProperty("LongestGapMs", int(gaps.longestGapMs()));
    // text/rtf comes after the stuck target: an owner stuck once is not waited for again.
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("answered")}}}));
}

struct OwnerCase {
    const char* name;
    QStringList arguments;
    QList<Contents> expected;
};

TEST_F(X11ClipboardTest, OddOwnersGiveSoundSnapshots) {
    QTemporaryDir dir;
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile out(dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    };
    const QString invalid = file("invalid", "ab\xff\xfe");
    const QString overlong = file("overlong", "\xc0\xaf");
    const QString png = file("png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString fileList = file("uris", QByteArray("file:///tmp/report.txt\r\n\0", 25));
    const QString abiword = file("abiword", QByteArray("AbiWord text\0", 13));
    const OwnerCase cases[] = {
        {"no targets at all", {"--refuse", "TARGETS"}, {}},
        {"only the protocol's targets", {}, {}},
        {"TARGETS never answered", {"--hang", "TARGETS"}, {}},
        {"invalid UTF-8 only",
         {"--file", "UTF8_STRING", invalid, "--file", "text/html", overlong},
         {{{plainText, std::nullopt}, {"public.html", std::nullopt}}}},
        {"invalid UTF-8 in one encoding, valid in another",
         {"--file", "UTF8_STRING", invalid, "--text", "text/plain", "valid"},
         {{{plainText, QString("valid")}}}},
        {"a slow owner",
         {"--delay", "300", "--text", "text/plain", "slow", "--text", "text/rtf", "{\\rtf1 s}"},
         {{{plainText, QString("slow")}, {rtf, QString("{\\rtf1 s}")}}}},
        {"a file list ending in NUL",
         {"--file", "text/uri-list", fileList},
         {{{"public.file-url", QString("file:///tmp/report.txt")}}}},
        {"a text ending in NUL",
         {"--file", "UTF8_STRING", abiword},
         {{{plainText, QString("AbiWord text")}}}},
        {"plain text only under an upper-case charset",
         {"--text", "text/plain;charset=UTF-8", "upper"},
         {{{plainText, QString("upper")}}}},
        {"a text answered with the time of another request",
         {"--text", "UTF8_STRING", "misdated", "--misdate", "UTF8_STRING"},
         {}},
        {"a listed target refused",
         {"--text", "text/html", "<p>", "--text", "UTF8_STRING", "p", "--refuse", "text/html"},
         {{{"public.html", std::nullopt}, {plainText, QString("p")}}}},
    };
    for (const OwnerCase& owner : cases) {
        SCOPED_TRACE(owner.name);
        clients.own(owner.arguments);
        X11Clipboard clipboard;
        ASSERT_TRUE(reaches(clipboard, 1));
        EXPECT_EQ(contentsOf(clipboard), owner.expected);
    }
}

TEST_F(X11ClipboardTest, TransfersGivenUpMakeNoNewAtoms) {
    X11SelectionLimits limits;
    limits.answerWait = 20ms;
    X11Clipboard clipboard(limits);
    clients.own({"--text", "UTF8_STRING", "first", "--hang", "*"});
    ASSERT_TRUE(reaches(clipboard, 1));
    const xcb_atom_t before = freshAtom();
    // Each owner answers its targets and never the text: one transfer given up each.
    constexpr int owners = 40;
    for (int i = 2; i <= owners + 1; ++i) {
        clients.own({"--text", "UTF8_STRING", QString::number(i), "--hang", "*"});
        ASSERT_TRUE(reaches(clipboard, i));
    }
    const xcb_atom_t after = freshAtom();
    ASSERT_NE(before, xcb_atom_t(XCB_NONE));
    EXPECT_LT(after - before, 10u) << "atoms made for " << owners << " transfers given up";
}

// PCManFM offers its files by URI alone: the items answer the files' names as their plain text,
// as a file manager's copy does elsewhere, while the types stay those offered.
TEST_F(X11ClipboardTest, AFileManagersCopyOfFilesAnswersTheirNamesAsPlainText) {
    clients.own({"--text", "text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///home/me/Docs/\r\n",
                 "--text", "x-special/gnome-copied-files",
                 "copy\nfile:///tmp/a%20b.txt\nfile:///home/me/Docs/"});
    X11Clipboard clipboard;
    ASSERT_TRUE(reaches(clipboard, 1));
    const auto items = clipboard.items();
    ASSERT_EQ(items.size(), 2u);
    // The types are those offered (with the source marker this clipboard adds).
    EXPECT_EQ(contentsOf(items[0]),
              (Contents{{"public.file-url", QString("file:///tmp/a%20b.txt")},
                        {TypeIdentifiers::identifierForTarget("x-special/gnome-copied-files"),
                         QString("copy\nfile:///tmp/a%20b.txt\nfile:///home/me/Docs/")}}));
    EXPECT_EQ(items[0]->stringForType(plainText), QString("a b.txt\nDocs"));
    EXPECT_EQ(items[1]->types(), QStringList{"public.file-url"});
    EXPECT_EQ(items[1]->stringForType(plainText), QString("Docs"));
}

TEST_F(X11ClipboardTest, BinaryTargetsAreListedButNeverAsked) {
    QTemporaryDir dir;
    QFile png(dir.filePath("image.png"));
    png.open(QIODevice::WriteOnly);
    png.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
    png.close();
    X11Clipboard clipboard;
    QProcess& owner =
        clients.own({"--file", "image/png", png.fileName(), "--file", "application/x-qt-image",
                     png.fileName(), "--text", "text/plain", "caption"});
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(contentsOf(clipboard),
              (QList<Contents>{
                  {{"public.png", std::nullopt},
                   {TypeIdentifiers::identifierForTarget("application/x-qt-image"), std::nullopt},
                   {plainText, QString("caption")}}}));
    const QByteArray requests = owner.readAll();
    EXPECT_TRUE(requests.contains("request text/plain")) << requests.constData();
    EXPECT_FALSE(requests.contains("request image/png")) << requests.constData();
    EXPECT_FALSE(requests.contains("request application/x-qt-image")) << requests.constData();
}

TEST_F(X11ClipboardTest, ALargeTextArrivesWholeInIncrements) {
    QByteArray text(10 * 1000 * 1000, 'x');
    for (qsizetype i = 0; i < text.size(); i += 1000) {
        text[i] = '\n';
    }
    X11Clipboard clipboard;
    clients.copy("UTF8_STRING", text);
    ASSERT_TRUE(reaches(clipboard, 1, 20s));
    EXPECT_EQ(clipboard.stringForType(plainText), QString::fromLatin1(text));
}

TEST_F(X11ClipboardTest, ATextOverTheBoundIsListedWithoutItAndTheNextCopyReadsWell) {
    X11SelectionLimits limits;
    limits.targetBytes = 256 * 1024;
    X11Clipboard clipboard(limits);
    clients.copy("UTF8_STRING", QByteArray(1024 * 1024, 'y'));
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, std::nullopt}}}));

    clients.copy("UTF8_STRING", "small");
    ASSERT_TRUE(reaches(clipboard, 2));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("small")}}}));
}

struct GiveUpCase {
    const char* name;
    QStringList ownerArguments;
    qsizetype bytes;
    X11SelectionLimits limits;
    // Another client copies once the transfer has begun.
    bool superseded;
    // The first item's contents, and the size it tells of a text not kept.
    QList<Contents> expected;
    std::optional<qint64> notKept;
};

// The owner of a transfer in increments waits for each part to be deleted and serves no one
// else meanwhile: whatever makes the reader give the transfer up, it deletes every part unread
// until the closing empty one.
TEST_F(X11ClipboardTest, ATransferGivenUpIsDrainedToItsEnd) {
    constexpr qsizetype part = 64 * 1024;
    X11SelectionLimits small;
    small.targetBytes = 256 * 1024;
    X11SelectionLimits impatient;
    impatient.answerWait = 100ms;
    X11SelectionLimits smallAndImpatient = impatient;
    smallAndImpatient.targetBytes = 128 * 1024;
    const QString part_ = QString::number(part);
    const GiveUpCase cases[] = {
        {"announced over the bound",
         {"--incr", part_},
         1024 * 1024,
         small,
         false,
         {{{plainText, std::nullopt}}},
         1024 * 1024},
        {"over the bound only on arrival, the size announced too small",
         {"--incr", part_, "--announce", "1"},
         1024 * 1024,
         small,
         false,
         {{{plainText, std::nullopt}}},
         1024 * 1024},
        {"superseded by another copy",
         {"--incr", part_, "--part-delay", "50"},
         1024 * 1024,
         {},
         true,
         {{{plainText, QString("next")}}},
         std::nullopt},
        {"announced over the bound, the rest too slow to count",
         {"--incr", part_, "--part-delay", "500"},
         4 * part,
         smallAndImpatient,
         false,
         {{{plainText, std::nullopt}}},
         4 * part},
        {"the owner too slow for a part",
         {"--incr", part_, "--part-delay", "500"},
         4 * part,
         impatient,
         false,
         {},
         std::nullopt},
    };
    QTemporaryDir dir;
    for (const GiveUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile data(dir.filePath("data"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
        data.write(QByteArray(c.bytes, 'd'));
        data.close();
        QProcess& owner =
            clients.own(c.ownerArguments + QStringList{"--file", "UTF8_STRING", data.fileName()});
        X11Clipboard clipboard(c.limits);
        if (c.superseded) {
            ASSERT_TRUE(ClipboardClients::readUntil(owner, "incr UTF8_STRING"));
            clients.copy("UTF8_STRING", "next");
            ASSERT_TRUE(spinUntil([&] { return contentsOf(clipboard) == c.expected; }));
        } else {
            ASSERT_TRUE(reaches(clipboard, 1));
            EXPECT_EQ(contentsOf(clipboard), c.expected);
        }
        const auto items = clipboard.items();
        EXPECT_EQ(items.empty() ? std::nullopt : items.front()->sizeOfTextNotKept(), c.notKept);
        // The announcement and every part sent, the empty one too, were deleted.
        const int parts = int((c.bytes + part - 1) / part) + 1;
        const QByteArray ended = "ended UTF8_STRING " + QByteArray::number(parts) + " " +
                                 QByteArray::number(parts + 1) + "\n";
        const auto output = ClipboardClients::readUntil(owner, ended);
        EXPECT_TRUE(output) << "the owner still waits for a deletion";
    }
}

// An answer that comes after the reader gave up on it is deleted unread, not left on its window
// (nor mistaken for the answer to a later request).
TEST_F(X11ClipboardTest, ALateAnswerIsDeletedUnreadAndTheNextCopyReadsWell) {
    X11SelectionLimits limits;
    limits.answerWait = 100ms;
    QProcess& owner =
        clients.own({"--text", "UTF8_STRING", "late", "--late", "UTF8_STRING", "1000"});
    X11Clipboard clipboard(limits);
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(contentsOf(clipboard), QList<Contents>{});
    EXPECT_TRUE(ClipboardClients::readUntil(owner, "taken UTF8_STRING\n"));

    clients.copy("UTF8_STRING", "next");
    ASSERT_TRUE(reaches(clipboard, 2));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("next")}}}));
}

// xclip serves no one while it sends a text in increments to a requestor.
TEST_F(X11ClipboardTest, AfterACopyTooLargeToKeepTheOwnerAnswersOthers) {
    X11SelectionLimits limits;
    limits.targetBytes = 256 * 1024;
    X11Clipboard clipboard(limits);
    clients.copy("UTF8_STRING", QByteArray(8 * 1024 * 1024, 'b'));
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, std::nullopt}}}));
    EXPECT_EQ(clipboard.items().front()->sizeOfTextNotKept(), 8 * 1024 * 1024);
    const auto offered = clients.paste("TARGETS");
    ASSERT_TRUE(offered) << "the owner did not answer another client";
    EXPECT_TRUE(offered->contains("UTF8_STRING")) << offered->constData();
}

struct ReclaimCase {
    const char* name;
    QStringList reclaimer;
    // What it prints once the reader took its last answer.
    QByteArray lastTaken;
    bool recorded;
};

// Under XWayland the window manager takes the clipboard back the moment its owner exits,
// offering texts that are empty: that is no copy.
TEST_F(X11ClipboardTest, TheWindowManagersEmptyReclaimAfterAnOwnerLeftIsNoChange) {
    const WindowManagerRecord record;
    ASSERT_TRUE(record.saved());
    const ReclaimCase cases[] = {
        {"the window manager, empty texts",
         {"--window-manager", "--text", "UTF8_STRING", "", "--text", "TEXT", ""},
         "taken TEXT\n",
         false},
        {"the window manager relaying a copy",
         {"--window-manager", "--text", "UTF8_STRING", "relayed"},
         "taken UTF8_STRING\n",
         true},
        {"an application copying an empty string",
         {"--text", "UTF8_STRING", ""},
         "taken UTF8_STRING\n",
         true},
    };
    for (const ReclaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess& first = clients.own({"--text", "UTF8_STRING", "before"});
        X11Clipboard clipboard;
        ASSERT_TRUE(reaches(clipboard, 1));
        QProcess& reclaimer = clients.ownWhenFree(c.reclaimer);
        first.kill();
        ASSERT_TRUE(ClipboardClients::readUntil(reclaimer, c.lastTaken));
        // The owner's exit empties the clipboard, one change.
        ASSERT_TRUE(reaches(clipboard, 2));
        clients.copy("UTF8_STRING", "after");
        ASSERT_TRUE(spinUntil([&] {
            return contentsOf(clipboard) == QList<Contents>{{{plainText, QString("after")}}};
        }));
        EXPECT_EQ(clipboard.changeCount(), c.recorded ? 4 : 3);
    }
}

TEST_F(X11ClipboardTest, QuickSuccessiveOwnersCountEachAndShowTheLast) {
    X11Clipboard clipboard;
    clients.own({"--delay", "300", "--text", "UTF8_STRING", "first"});
    clients.own({"--text", "UTF8_STRING", "second"});
    ASSERT_TRUE(reaches(clipboard, 2));
    spinUntil([] { return false; }, 500ms);
    EXPECT_EQ(clipboard.changeCount(), 2);
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("second")}}}));
}

TEST_F(X11ClipboardTest, AnOwnerThatGoesAwayLeavesTheClipboardEmpty) {
    X11Clipboard clipboard;
    QProcess& owner = clients.own({"--text", "UTF8_STRING", "short-lived"});
    ASSERT_TRUE(reaches(clipboard, 1));
    owner.kill();
    ASSERT_TRUE(reaches(clipboard, 2));
    EXPECT_TRUE(clipboard.items().empty());
}

struct WriteCase {
    const char* name;
    QString type;
    QString string;
    QStringList targets;
    // Targets served with the plain text of the RTF written, and that text.
    QStringList convertedTargets;
    QByteArray converted;
};

TEST_F(X11ClipboardTest, AWriteIsOneChangeAndOtherClientsReadItUnderItsTargets) {
    const WriteCase cases[] = {
        {"rich text",
         rtf,
         "{\\rtf1\\ansi caf\\'e9\\par {\\b bold}}",
         {"text/rtf", "application/rtf"},
         {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"},
         "caf\xc3\xa9\nbold"},
        {"plain text",
         plainText,
         QString("caf\u00e9 \u2713"),
         {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"},
         {},
         {}},
    };
    X11Clipboard clipboard;
    for (const WriteCase& write : cases) {
        SCOPED_TRACE(write.name);
        const qint64 before = clipboard.changeCount();
        EXPECT_EQ(clipboard.clearContents(), before + 1);
        EXPECT_TRUE(clipboard.setString(write.string, write.type));
        EXPECT_EQ(clipboard.changeCount(), before + 2);
        EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{write.type, write.string}}}));
        const auto items = clipboard.items();

        for (const QString& target : write.targets) {
            EXPECT_EQ(clients.paste(target), write.string.toUtf8()) << target.toStdString();
        }
        for (const QString& target : write.convertedTargets) {
            EXPECT_EQ(clients.paste(target), write.converted) << target.toStdString();
        }
        const auto offered = clients.paste("TARGETS");
        ASSERT_TRUE(offered);
        QStringList listed = QString::fromUtf8(*offered).split('\n', Qt::SkipEmptyParts);
        listed.sort();
        QStringList expected = write.targets + write.convertedTargets +
                               QStringList{"TARGETS", "TIMESTAMP", "MULTIPLE"};
        expected.sort();
        EXPECT_EQ(listed, expected);

        // The application's own takeover is not another change.
        spinUntil([] { return false; }, 200ms);
        EXPECT_EQ(clipboard.changeCount(), before + 2);
        EXPECT_EQ(clipboard.items(), items);
    }
}

TEST_F(X11ClipboardTest, TheApplicationServesUntilAnotherClientTakesOver) {
    X11Clipboard clipboard;
    clipboard.clearContents();
    clipboard.setString("{\\rtf1 kept}", rtf);
    EXPECT_EQ(clients.paste("text/rtf"), QByteArray("{\\rtf1 kept}"));
    spinUntil([] { return false; }, 300ms);
    EXPECT_EQ(clients.paste("application/rtf"), QByteArray("{\\rtf1 kept}"));

    const qint64 before = clipboard.changeCount();
    clients.own({"--text", "UTF8_STRING", "theirs"});
    ASSERT_TRUE(reaches(clipboard, before + 1));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("theirs")}}}));
    EXPECT_EQ(clients.paste("text/rtf"), std::nullopt);

    // Writing after another client's copy replaces it rather than adding to it.
    EXPECT_TRUE(clipboard.setString("mine", plainText));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("mine")}}}));
    EXPECT_EQ(clients.paste("UTF8_STRING"), QByteArray("mine"));
}

// The targets a client sees listed, in any order.
QStringList listedTargets(ClipboardClients& clients) {
    QStringList listed = QString::fromUtf8(clients.paste("TARGETS").value_or(QByteArray()))
                             .split('\n', Qt::SkipEmptyParts);
    listed.sort();
    return listed;
}

// Plain text is converted only from RTF written alone, and a large RTF on a worker: the RTF is
// served at once and the plain text from when it is ready. A write of both forms offers the
// plain text written, not a conversion.
TEST_F(X11ClipboardTest, PlainTextIsConvertedOnlyFromRtfWrittenAloneAndALargeOneOnAWorker) {
    X11Clipboard clipboard;
    const QString words = QString(2 << 20, QChar('x')) + " end";
    const QString large = "{\\rtf1 " + words + "}";
    clipboard.clearContents();
    clipboard.setString(large, rtf);
    EXPECT_EQ(clients.paste("text/rtf")->size(), large.size());
    ASSERT_TRUE(spinUntil([&] { return listedTargets(clients).contains("UTF8_STRING"); }, 10s));
    EXPECT_EQ(clients.paste("UTF8_STRING"), words.toUtf8());
    EXPECT_EQ(clients.paste("text/plain"), words.toUtf8());

    // A write that replaces the large one before its conversion ends gets none of it.
    clipboard.clearContents();
    clipboard.setString(large, rtf);
    clipboard.clearContents();
    clipboard.setString("{\\rtf1 replaced}", rtf);
    spinUntil([] { return false; }, 1500ms);
    EXPECT_EQ(clients.paste("UTF8_STRING"), QByteArray("replaced"));
    EXPECT_EQ(listedTargets(clients).count("UTF8_STRING"), 1);

    clipboard.clearContents();
    clipboard.setString("{\\rtf1 converted}", rtf);
    clipboard.setString("written", plainText);
    EXPECT_EQ(clients.paste("UTF8_STRING"), QByteArray("written"));
    EXPECT_EQ(clients.paste("text/rtf"), QByteArray("{\\rtf1 converted}"));

    // Written as RTF but not RTF: its plain text is refused, not given as an empty text.
    clipboard.clearContents();
    clipboard.setString("not rtf at all", rtf);
    EXPECT_EQ(clients.paste("text/rtf"), QByteArray("not rtf at all"));
    EXPECT_EQ(clients.paste("UTF8_STRING"), std::nullopt);

    // Asked for inside one MULTIPLE request, as some clients do.
    clipboard.clearContents();
    clipboard.setString("{\\rtf1 once}", rtf);
    EXPECT_EQ(clients.pasteMultiple({"text/plain", "UTF8_STRING"}),
              QByteArray("text/plain=once\nUTF8_STRING=once\n"));
}

// A rich clip copied back pastes as plain text byte for byte: its own plain text when it has one
// (written beside the RTF), else the whole RTF converted, however long its lines or words.
TEST_F(X11ClipboardTest, ARichCopyBackPastesWholePlainText) {
    X11Clipboard clipboard;
    for (const auto& c : wholeTextCases()) {
        for (const bool ownText : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ownText ? ", with its own text" : ", RTF alone"));
            clipboard.clearContents();
            clipboard.setString(QString::fromLatin1(c.rtf), rtf);
            if (ownText) {
                clipboard.setString(c.text, plainText);
            }
            EXPECT_EQ(clients.paste("text/rtf"), c.rtf);
            ASSERT_TRUE(
                spinUntil([&] { return listedTargets(clients).contains("UTF8_STRING"); }, 10s));
            const std::optional<QByteArray> pasted = clients.paste("UTF8_STRING");
            ASSERT_TRUE(pasted);
            EXPECT_EQ(pasted->size(), c.text.toUtf8().size());
            EXPECT_TRUE(*pasted == c.text.toUtf8());
        }
    }
}

TEST_F(X11ClipboardTest, ClearTakesTheClipboardWithNoTargets) {
    X11Clipboard clipboard;
    QProcess& owner = clients.own({"--text", "UTF8_STRING", "theirs"});
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(clipboard.clearContents(), 2);
    EXPECT_TRUE(clipboard.items().empty());
    EXPECT_TRUE(owner.waitForFinished(5000));  // it lost the selection
    const auto offered = clients.paste("TARGETS");
    ASSERT_TRUE(offered);
    QStringList listed = QString::fromUtf8(*offered).split('\n', Qt::SkipEmptyParts);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"MULTIPLE", "TARGETS", "TIMESTAMP"}));
    EXPECT_EQ(clients.paste("UTF8_STRING"), std::nullopt);
}

TEST_F(X11ClipboardTest, SeveralTargetsAreServedInOneRequest) {
    X11Clipboard clipboard;
    clipboard.clearContents();
    clipboard.setString("{\\rtf1 m}", rtf);
    // Large enough to go in increments, which MULTIPLE does not offer.
    clipboard.setString(QString(300 * 1024, QChar('t')), plainText);
    EXPECT_EQ(clients.pasteMultiple({"text/rtf", "UTF8_STRING", "image/png", "application/rtf"}),
              QByteArray("text/rtf={\\rtf1 m}\n"
                         "UTF8_STRING refused\n"
                         "image/png refused\n"
                         "application/rtf={\\rtf1 m}\n"));
}

TEST_F(X11ClipboardTest, ALargeWriteIsServedInIncrements) {
    QString text(3 * 1000 * 1000, QChar('z'));
    text[12345] = QChar(0x2713);
    X11Clipboard clipboard;
    clipboard.clearContents();
    clipboard.setString(text, plainText);
    EXPECT_EQ(clients.paste("UTF8_STRING"), text.toUtf8());
}

TEST_F(X11ClipboardTest, AWriteSupersedesACopyStillBeingRead) {
    X11Clipboard clipboard;
    clients.own({"--delay", "400", "--text", "UTF8_STRING", "slow"});
    clipboard.clearContents();
    clipboard.setString("mine", plainText);
    const qint64 written = clipboard.changeCount();
    spinUntil([] { return false; }, 1000ms);
    EXPECT_EQ(clipboard.changeCount(), written);
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("mine")}}}));
    EXPECT_EQ(clients.paste("UTF8_STRING"), QByteArray("mine"));
}

TEST_F(X11ClipboardTest, AnOwnerWhoseFilesWouldHoldTheReadDoesNotStopTheNextCopy) {
    // The owner's root holds a FIFO where Flatpak keeps its file: a process may make its own
    // root, in a namespace of its own. Opened, it would wait for a writer for ever.
    FakeProc proc;
    const QProcess& owner = clients.own({"--text", "UTF8_STRING", "from a sandbox"});
    const QString root = proc.root() + u'/' + QString::number(owner.processId()) + "/root";
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/.flatpak-info").constData(), 0600), 0);
    // Identified as the owner found at start.
    X11Clipboard clipboard({}, X11ClipboardOwnerReader::maker(proc.root()));
    ASSERT_TRUE(reaches(clipboard, 1));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("from a sandbox")}}}));
    clients.copy("UTF8_STRING", "next");
    ASSERT_TRUE(reaches(clipboard, 2));
    EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("next")}}}));
}

// Holds the first identification asked for once armed, as a read of a process in uninterruptible
// sleep would hold it, until released; names every other owner as one of this process's windows
// (a source marker, empty, on the first item). Shared with the identifying threads, which may
// outlive the clipboard.
struct StuckIdentification {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    int stuck = 0;
    bool released = false;

    X11ClipboardOwnerIdentifier::MakeIdentify maker(
        const std::shared_ptr<StuckIdentification>& self) {
        return [self] {
            return [self](xcb_window_t) {
                std::unique_lock lock(self->mutex);
                if (std::exchange(self->armed, false)) {
                    ++self->stuck;
                    self->changed.notify_all();
                    self->changed.wait(lock, [&] { return self->released; });
                }
                X11ClipboardOwner owner;
                owner.kind = X11ClipboardOwner::Kind::keepsnap;
                owner.processes.append({ProcessRecord(), {}});
                return owner;
            };
        };
    }
    void arm() {
        const std::lock_guard lock(mutex);
        armed = true;
    }
    int stuckCount() {
        const std::lock_guard lock(mutex);
        return stuck;
    }
    void release() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

bool marked(const X11Clipboard& clipboard) {
    const auto items = clipboard.items();
    return !items.empty() && items.front()->types().contains("org.nspasteboard.source");
}

TEST_F(X11ClipboardTest, ACopyWhoseOwnerCannotBeIdentifiedInTimeIsRecordedWithoutIt) {
    const auto identification = std::make_shared<StuckIdentification>();
    X11SelectionLimits limits;
    limits.ownerWait = 300ms;
    {
        X11Clipboard clipboard(limits, identification->maker(identification));
        clipboard.waitForInitialContents(1000ms);
        identification->arm();
        const qint64 before = clipboard.changeCount();
        clients.copy("UTF8_STRING", "owner stuck");
        ASSERT_TRUE(reaches(clipboard, before + 1));
        EXPECT_EQ(identification->stuckCount(), 1);
        EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("owner stuck")}}}));
        EXPECT_FALSE(marked(clipboard));
        // The next owner is identified, on a thread of its own.
        clients.copy("UTF8_STRING", "next");
        ASSERT_TRUE(reaches(clipboard, before + 2));
        EXPECT_EQ(contentsOf(clipboard), (QList<Contents>{{{plainText, QString("next")}}}));
        EXPECT_TRUE(marked(clipboard));
        // Ends with an identification stuck, and the one given up on before.
        identification->arm();
        clients.copy("UTF8_STRING", "last");
        // The event loop turns meanwhile: it hands xclip its text.
        ASSERT_TRUE(spinUntil([&] { return identification->stuckCount() == 2; }));
    }
    identification->release();
}

TEST_F(X11ClipboardTest, DestroyingTheClipboardStopsItsThreadAtOnce) {
    clients.own({"--text", "UTF8_STRING", "stuck", "--hang", "*"});
    QElapsedTimer elapsed;
    {
        X11Clipboard clipboard;  // its first read waits on the stuck owner
        spinUntil([] { return false; }, 300ms);
        elapsed.start();
    }
    RecordProperty("DestroyMs", int(elapsed.elapsed()));
    EXPECT_LT(elapsed.elapsed(), 500);
}

}  // namespace
