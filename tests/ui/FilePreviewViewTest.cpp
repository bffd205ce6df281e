#include "ui/FilePreviewView.h"
#include "ui/ScrollableTextEdit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include "support/Eventually.h"
#include "ui/PreviewReadLimit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <future>
#include <memory>

namespace {

// A preview maker that holds the preview of files named "slow" until released.
struct HeldMaker {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);

    FilePreviewView::Maker maker() const {
        return [released = released, made = made](const QString& path, std::stop_token) {
            FilePreview preview;
            preview.name = QFileInfo(path).fileName();
            if (preview.name == "slow") {
                released.wait();
            }
            ++*made;
            return preview;
        };
    }
};

// True when some process has the FIFO open for reading: opening it to write without waiting
// fails with ENXIO otherwise.
bool fifoHasReader(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != ENXIO;
}

// Threads of this process now.
int threadCount() {
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Opens the FIFO for writing and closes it: a reader blocked in open(2) on it goes on.
bool releaseReader(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// Every selection of a file whose read blocks (a hung network mount; here a FIFO nobody writes,
// which blocks open(2)) used to leave one more thread behind. Reads that have not ended are
// capped, one a file: past that, a pane shows the file at once without reading it.
TEST(FilePreviewView, BlockedReadsAreCappedAndOneAFileAndWhatComesPastIsShownAtOnce) {
    QTemporaryDir dir;
    std::vector<QString> fifos;
    for (int number = 0; number < 8; ++number) {
        fifos.push_back(dir.filePath(QStringLiteral("hung-%1.png").arg(number)));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifos.back()).constData(), 0600), 0);
    }
    const auto opens = std::make_shared<std::atomic<int>>(0);
    const FilePreviewView::Maker blocking = [opens](const QString& path, std::stop_token stop) {
        ++*opens;
        QFile fifo(path);
        fifo.open(QIODevice::ReadOnly);  // waits for a writer
        return FilePreview::read(path, FilePreview::defaultBound, stop);
    };
    const int threadsBefore = threadCount();

    // Each file selected twice, each time in a pane of its own that then goes, as the window's
    // panes do when another clip is selected.
    int shownAtOnce = 0;
    for (int round = 0; round < 2; ++round) {
        for (const QString& fifo : fifos) {
            FilePreviewView view(nullptr, blocking);
            view.setPreviewItem(QUrl::fromLocalFile(fifo));
            if (view.previewsUnread() == 1) {
                ++shownAtOnce;
                ASSERT_TRUE(view.preview().has_value());
                EXPECT_FALSE(view.isPreviewPending());
                EXPECT_EQ(view.preview()->name, QFileInfo(fifo).fileName());
                EXPECT_EQ(view.preview()->mimeType, "image/png") << "as its name tells";
                EXPECT_EQ(view.previewsStarted(), 0);
            } else {
                EXPECT_EQ(view.previewsStarted(), 1);
                EXPECT_TRUE(view.isPreviewPending());
            }
        }
    }
    EXPECT_EQ(shownAtOnce, 2 * int(fifos.size()) - int(PreviewReadLimit::maxRunning));
    ASSERT_TRUE(eventually([&] { return *opens == int(PreviewReadLimit::maxRunning); }));
    EXPECT_EQ(PreviewReadLimit::shared().running(), PreviewReadLimit::maxRunning);
    EXPECT_LE(threadCount(), threadsBefore + int(PreviewReadLimit::maxRunning));

    // Once the reads end, their places are free again and their threads gone.
    for (size_t number = 0; number < PreviewReadLimit::maxRunning; ++number) {
        EXPECT_TRUE(eventually([&] { return releaseReader(fifos[number]); })) << number;
    }
    EXPECT_TRUE(eventually([&] { return PreviewReadLimit::shared().running() == 0; }));
    EXPECT_TRUE(eventually([&] { return threadCount() <= threadsBefore; }))
        << threadCount() << " threads, " << threadsBefore << " before";

    // With places free, a file already being read is still not read a second time.
    FilePreviewView first(nullptr, blocking);
    first.setPreviewItem(QUrl::fromLocalFile(fifos.back()));
    EXPECT_EQ(first.previewsStarted(), 1);
    FilePreviewView second(nullptr, blocking);
    second.setPreviewItem(QUrl::fromLocalFile(fifos.back()));
    EXPECT_EQ(second.previewsStarted(), 0);
    EXPECT_EQ(second.previewsUnread(), 1);
    FilePreviewView other(nullptr, blocking);
    other.setPreviewItem(QUrl::fromLocalFile(fifos.front()));
    EXPECT_EQ(other.previewsStarted(), 1);
    for (const QString& fifo : {fifos.back(), fifos.front()}) {
        EXPECT_TRUE(eventually([&] { return releaseReader(fifo); }));
    }
    EXPECT_TRUE(eventually([&] { return first.preview().has_value(); }));
    EXPECT_TRUE(eventually([&] { return PreviewReadLimit::shared().running() == 0; }));
}

TEST(FilePreviewView, APreviewThatComesBackAfterTheViewMovedOnIsDropped) {
    HeldMaker held;
    FilePreviewView view(nullptr, held.maker());
    view.setPreviewItem(QUrl::fromLocalFile("/nowhere/slow"));
    EXPECT_TRUE(view.isPreviewPending());
    view.setPreviewItem(QUrl::fromLocalFile("/nowhere/quick"));
    ASSERT_TRUE(eventually([&] { return view.preview().has_value(); }));
    EXPECT_EQ(view.preview()->name, "quick");

    held.release->set_value();
    ASSERT_TRUE(eventually([&] { return view.previewsDropped() == 1; }));
    EXPECT_EQ(view.preview()->name, "quick") << "the late preview is not shown";
    EXPECT_EQ(view.previewsStarted(), 2);
}

// A text file's start is shown with breaks in its long runs without spaces; copying all of it
// from the view gives the text as read, without them.
TEST(FilePreviewView, CopyingTheTextShownGivesTheTextWithoutTheBreaksShown) {
    QString text;
    for (int i = 0; text.size() < 5000; ++i) {
        text += QString::number(i, 36);
    }
    text += "\nsecond line";
    FilePreviewView view(nullptr, [text](const QString& path, std::stop_token) {
        FilePreview preview;
        preview.name = QFileInfo(path).fileName();
        preview.kind = FilePreview::Kind::text;
        preview.text = text;
        return preview;
    });
    view.setPreviewItem(QUrl::fromLocalFile("/nowhere/long.txt"));
    ASSERT_TRUE(eventually([&] { return view.preview().has_value(); }));
    ScrollableTextEdit& shown = view.textView();
    EXPECT_GT(shown.document()->blockCount(), 2) << "the long line is broken to be shown";
    shown.selectAll();
    shown.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST(FilePreviewView, APreviewWhoseViewIsGoneGoesNowhere) {
    HeldMaker held;
    auto view = std::make_unique<FilePreviewView>(nullptr, held.maker());
    view->setPreviewItem(QUrl::fromLocalFile("/nowhere/slow"));
    view.reset();
    held.release->set_value();
    ASSERT_TRUE(eventually([&] { return *held.made == 1; }));
    QTest::qWait(20);  // a delivery to the gone view would run (and fail under ASan) here
}

TEST(FilePreviewView, AFifoIsNeverOpened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FilePreviewView view;
    view.setPreviewItem(QUrl::fromLocalFile(fifo));
    ASSERT_TRUE(eventually([&] { return view.preview().has_value(); }));
    EXPECT_EQ(view.preview()->kind, FilePreview::Kind::other);
    EXPECT_EQ(view.preview()->name, "pipe.txt");
    EXPECT_FALSE(fifoHasReader(fifo));
}

// The worker stays blocked in open(2) on a FIFO nobody writes; the window goes on, and the
// process ends when told to quit. A process that waited for the worker would never end, and
// the wait below would fail.
TEST(FilePreviewView, QuittingDoesNotWaitForAWorkerBlockedInARead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("never-written");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess helper;
    helper.start(
        qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/keepsnap-blocked-preview",
        {fifo});
    ASSERT_TRUE(helper.waitForStarted());
    ASSERT_TRUE(
        eventually([&] { return helper.readAllStandardOutput().contains("blocked"); }, 30000));

    helper.write("quit\n");
    const bool ended = helper.waitForFinished(30000);
    EXPECT_TRUE(ended) << "the process waited for its blocked worker";
    if (!ended) {
        helper.kill();
        helper.waitForFinished();
    }
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
}

}  // namespace
