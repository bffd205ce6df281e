// Reading the files of another process, which may be hostile: nothing but a regular file is
// read, a link in the last component is not followed, and no more than a bound is read.

#include "FakeProc.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/ProcFile.h"
#include "platform/linux/ProcessInfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

// A file of `size` bytes that takes no room: reading it whole would take minutes.
bool makeSparse(const QString& path, qint64 size, const QByteArray& beginning) {
    // ftruncate extends the file past the written beginning without writing data, so the huge file
    // takes almost no disk. The result is false if the open, the write or the truncate fails.
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool made =
        write(fd, beginning.constData(), size_t(beginning.size())) == beginning.size() &&
        ftruncate(fd, off_t(size)) == 0;
    close(fd);
    return made;
}

TEST(ProcFile, OnlyARegularFileIsReadAndNeverPastItsBound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath("regular");
    TestDesktop::write(regular, "0123456789");
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(regular, dir.filePath("link")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // A link in the middle of the path is followed, as /proc/PID/root is.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("root")));
    // 64 << 30 bytes is 64 GiB, far more than any bound below.
    ASSERT_TRUE(makeSparse(dir.filePath("huge"), qint64(64) << 30, "beginning"));

    using ProcFile::Excess;
    // Excess::cut gives the first bound bytes of a longer file, while Excess::unknown gives none
    // for it. A file exactly as long as its bound, 10 bytes with bound 10, is read whole.
    const struct {
        const char* what;
        QString path;
        qsizetype bound;
        Excess excess;
        std::optional<QByteArray> read;
    } cases[] = {
        {"a regular file", regular, 64, Excess::cut, QByteArray("0123456789")},
        {"exactly its bound", regular, 10, Excess::cut, QByteArray("0123456789")},
        {"past its bound: the beginning", regular, 4, Excess::cut, QByteArray("0123")},
        {"past its bound: unknown", regular, 9, Excess::unknown, std::nullopt},
        {"an empty bound", regular, 0, Excess::cut, QByteArray()},
        {"through a linked folder", dir.filePath("root/regular"), 64, Excess::cut,
         QByteArray("0123456789")},
        // Opening it would wait for a writer for ever.
        {"a FIFO", dir.filePath("fifo"), 64, Excess::cut, std::nullopt},
        {"a link", dir.filePath("link"), 64, Excess::cut, std::nullopt},
        {"a folder", dir.filePath("folder"), 64, Excess::cut, std::nullopt},
        {"a device", "/dev/null", 64, Excess::cut, std::nullopt},
        {"missing", dir.filePath("missing"), 64, Excess::cut, std::nullopt},
        {"a huge file: its beginning", dir.filePath("huge"), 9, Excess::cut,
         QByteArray("beginning")},
        {"a huge file: unknown", dir.filePath("huge"), 64 << 10, Excess::unknown, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ProcFile::read(test.path, test.bound, test.excess), test.read) << test.what;
    }
}

TEST(ProcFile, NumericEntriesAreListedUpToTheLimit) {
    QTemporaryDir dir;
    // Names that are not all digits, such as self and 4x, are left out.
    for (const char* name : {"1", "22", "333", "self", "4x", "5"}) {
        TestDesktop::write(dir.filePath(name), "");
    }
    // The order of entries is not fixed, hence the sort before comparing.
    QList<qint64> all = ProcFile::numericEntries(dir.path(), 100);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (QList<qint64>{1, 5, 22, 333}));
    // With a limit of 2, two of the four numbers come back; which two is not checked.
    EXPECT_EQ(ProcFile::numericEntries(dir.path(), 2).size(), 2);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(ProcFile::numericEntries(dir.filePath("missing"), 100).isEmpty());
}

// Each case makes root/.flatpak-info in a fresh FakeProc in its own way. Only a small regular key
// file, read without following a link, yields the name.
TEST(ProcessInfo, TheFlatpakIdIsReadOnlyFromASmallRegularFile) {
    const QByteArray info = "[Application]\nname=org.example.Sandboxed\nruntime=x\n";
    const struct {
        const char* what;
        std::function<bool(const QString& file)> make;
        std::optional<QString> id;
    } cases[] = {
        {"Flatpak's file",
         [&](const QString& file) {
             TestDesktop::write(file, info);
             return true;
         },
         "org.example.Sandboxed"},
        {"a file that is no key file",
         [](const QString& file) {
             TestDesktop::write(file, "\xff\xfe not a key file");
             return true;
         },
         std::nullopt},
        // A process may make its own root, and put there what it likes.
        {"a FIFO",
         [](const QString& file) { return mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
         std::nullopt},
        {"a link to Flatpak's file",
         [&](const QString& file) {
             TestDesktop::write(file + ".real", info);
             return QFile::link(file + ".real", file);
         },
         std::nullopt},
        {"a huge file that begins as Flatpak's",
         [&](const QString& file) { return makeSparse(file, qint64(64) << 30, info); },
         std::nullopt},
    };
    for (const auto& test : cases) {
        // Each FakeProc has its own temporary folder, so reusing firstPid across cases cannot
        // clash.
        FakeProc proc;
        const qint64 pid = FakeProc::firstPid;
        // An empty Process still creates the pid folder, with empty cmdline, environ and cgroup
        // and no .flatpak-info.
        proc.add(pid, {});
        const QString file = proc.root() + "/" + QString::number(pid) + "/root/.flatpak-info";
        // The root folder is made here because add writes .flatpak-info only when it is given.
        ASSERT_TRUE(QDir().mkpath(file.section(u'/', 0, -2)));
        ASSERT_TRUE(test.make(file)) << test.what;
        EXPECT_EQ(ProcessInfo(proc.root(), pid).flatpakApplication(), test.id) << test.what;
    }
}

}  // namespace
