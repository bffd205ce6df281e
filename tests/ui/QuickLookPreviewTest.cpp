/*
 * Tests for a file preview adapter that takes a cleanup flag and an item URL at construction. It
 * makes a coordinator and a FilePreviewView, sets the item on each updateView, and closes the
 * preview in the static dismantleView. When made with the flag set, dismantling removes the item
 * it was made with. That removal runs as a job on the global thread pool, which the helper waits
 * for before any file is checked. The tests check which files survive, that a link is removed
 * rather than its target, and that the adapter's view stays open when its window closes.
 */
#include "ui/QuickLookPreview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "support/Eventually.h"

#include <memory>

namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so a failed open leaves the calling
// test running without the file.
void writeFile(const QString& path, const QByteArray& contents = "text") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Made, updated and dismantled as its owner does, with the removal job waited for.
void showAndDismantle(const QuickLookPreview& preview, const QuickLookPreview* later = nullptr) {
    // The coordinator is made before the view and handed to dismantleView. The optional second
    // adapter updates the same view to model a later value of the owner.
    const auto coordinator = preview.makeCoordinator();
    const std::unique_ptr<FilePreviewView> view(preview.makeView());
    preview.updateView(view.get());
    if (later != nullptr) {
        later->updateView(view.get());
    }
    // dismantleView is static and given only the view and the coordinator, not either adapter
    // value.
    QuickLookPreview::dismantleView(view.get(), *coordinator);
    EXPECT_TRUE(view->isPreviewClosed());
    // waitForDone blocks until every pool job, including any removal, has finished, so the
    // existence checks that follow see the final state.
    QThreadPool::globalInstance()->waitForDone();
}

TEST(QuickLookPreview, RemovesTheItemAfterDismantlingOnlyWhenMadeToCleanUp) {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.txt");
    const QString removed = dir.filePath("removed.txt");
    const QString folder = dir.filePath("folder");
    writeFile(kept);
    writeFile(removed);
    // A non-empty folder with a nested file shows that removal is recursive, not limited to empty
    // directories.
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    writeFile(folder + "/inner/file.txt");

    showAndDismantle(QuickLookPreview(false, QUrl::fromLocalFile(kept)));
    EXPECT_TRUE(QFile::exists(kept));

    showAndDismantle(QuickLookPreview(true, QUrl::fromLocalFile(removed)));
    EXPECT_FALSE(QFile::exists(removed));

    showAndDismantle(QuickLookPreview(true, QUrl::fromLocalFile(folder)));
    EXPECT_FALSE(QFile::exists(folder));

    // An item without a URL, and a removal that fails, have no visible effect.
    showAndDismantle(QuickLookPreview(true, QUrl()));
    showAndDismantle(QuickLookPreview(true, QUrl::fromLocalFile(dir.filePath("gone.txt"))));
    showAndDismantle(QuickLookPreview(true, QUrl("https://example.com/file.txt")));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST(QuickLookPreview, ValuesAtConstructionDecideTheCleanUp) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.txt");
    const QString second = dir.filePath("second.txt");
    writeFile(first);
    writeFile(second);

    // Made not to clean up, later updated with a value that would: nothing is removed.
    const QuickLookPreview keeps(false, QUrl::fromLocalFile(first));
    const QuickLookPreview wouldRemove(true, QUrl::fromLocalFile(second));
    // keeps is made without cleanup, and wouldRemove is only applied as a later update, so second
    // survives even though its value asks for removal.
    showAndDismantle(keeps, &wouldRemove);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));

    // Made to clean up its first item, later shown another: the first is removed.
    showAndDismantle(QuickLookPreview(true, QUrl::fromLocalFile(first)), &keeps);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
}

TEST(QuickLookPreview, RemovesALinkNotWhatItPointsTo) {
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target));
    writeFile(target + "/precious.txt");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(target, link));

    showAndDismantle(QuickLookPreview(true, QUrl::fromLocalFile(link)));
    // isSymLink on the link path turns false once the link is gone, whereas exists would follow a
    // surviving link to the target and stay true.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(target + "/precious.txt"));
}

TEST(QuickLookPreview, SetsTheItemAtEveryUpdateAndOutlivesItsWindow) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    writeFile(path, "some notes");
    const QuickLookPreview preview(false, QUrl::fromLocalFile(path));
    const auto coordinator = preview.makeCoordinator();

    QWidget window;
    FilePreviewView* const view = preview.makeView(&window);
    // The adapter's view is made not to close with its window, unlike the plain view checked at
    // the end.
    EXPECT_FALSE(view->shouldCloseWithWindow());
    EXPECT_FALSE(view->preview()) << "the item is set by the first update";
    preview.updateView(view);
    preview.updateView(view);
    // Two updates set the item twice, yet only one preview is started because the item did not
    // change.
    EXPECT_EQ(view->previewItemChanges(), 2);
    EXPECT_EQ(view->previewItem(), QUrl::fromLocalFile(path));
    // The preview loads asynchronously, so eventually polls until its contents arrive.
    ASSERT_TRUE(eventually([&] { return view->preview().has_value(); }));
    EXPECT_EQ(view->preview()->text, "some notes");
    EXPECT_EQ(view->previewsStarted(), 1) << "the same item is previewed once";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.close();
    EXPECT_FALSE(view->isPreviewClosed());
    EXPECT_TRUE(view->preview());
    // Closing the window left the preview open; only dismantleView closes it and drops the loaded
    // contents.
    QuickLookPreview::dismantleView(view, *coordinator);
    EXPECT_TRUE(view->isPreviewClosed());
    EXPECT_FALSE(view->preview());

    // A plain preview view does close with its window.
    QWidget other;
    // Parented to other, which owns and deletes it.
    auto* const plain = new FilePreviewView(&other);
    plain->setPreviewItem(QUrl::fromLocalFile(path));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.close();
    EXPECT_TRUE(plain->isPreviewClosed());
}

}  // namespace
