#include "platform/BoundedFile.h"
#include "platform/FileDate.h"
#include "platform/FilePreview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Bytes this process has read through read(2) and its kin so far.
qint64 bytesReadByProcess() {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

class FilePreviewTest : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(FilePreviewTest, ScalesImagesWhileReadingThem) {
    QImage wide(4000, 2000, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(path("wide.png")));
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(small.save(path("small.jpg")));

    const FilePreview large = FilePreview::make(path("wide.png"));
    EXPECT_EQ(large.kind, FilePreview::Kind::image);
    EXPECT_EQ(large.image.size(), QSize(1024, 512));
    EXPECT_EQ(large.image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(large.mimeType, "image/png");

    const FilePreview kept = FilePreview::make(path("small.jpg"), QSize(100, 100));
    EXPECT_EQ(kept.kind, FilePreview::Kind::image);
    EXPECT_EQ(kept.image.size(), QSize(20, 10)) << "never enlarged";
}

TEST_F(FilePreviewTest, RendersTheFirstPageOfAPdf) {
    {
        QPdfWriter writer(path("doc.pdf"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::red);
        writer.newPage();
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::green);
    }
    const FilePreview preview = FilePreview::make(path("doc.pdf"), QSize(300, 300));
    ASSERT_EQ(preview.kind, FilePreview::Kind::document);
    EXPECT_EQ(preview.image.height(), 300);
    EXPECT_NEAR(preview.image.width(), 300 * 210 / 297, 2) << "A4 portrait aspect";
    EXPECT_EQ(preview.image.pixelColor(5, 5), QColor(Qt::red)) << "the first page";
}

TEST_F(FilePreviewTest, ShowsTheStartOfATextFile) {
    writeFile(path("short.txt"), "Grüße\nzwei Zeilen");
    const FilePreview short_ = FilePreview::make(path("short.txt"));
    EXPECT_EQ(short_.kind, FilePreview::Kind::text);
    EXPECT_EQ(short_.text, QString::fromUtf8("Grüße\nzwei Zeilen"));
    EXPECT_TRUE(short_.textIsComplete);

    // A two-byte character cut in half by the bound is left out, not shown broken.
    QByteArray cut(FilePreview::maxTextBytes - 1, 'a');
    cut.append("é and more");
    writeFile(path("long.txt"), cut);
    const FilePreview long_ = FilePreview::make(path("long.txt"));
    EXPECT_EQ(long_.kind, FilePreview::Kind::text);
    EXPECT_EQ(long_.text, QString(FilePreview::maxTextBytes - 1, 'a'));
    EXPECT_FALSE(long_.textIsComplete);

    writeFile(path("latin1.txt"), "caf\xe9");
    EXPECT_EQ(FilePreview::make(path("latin1.txt")).text, QString::fromUtf8("café"));
}

TEST_F(FilePreviewTest, CountsAFoldersItems) {
    ASSERT_TRUE(QDir().mkpath(path("folder/sub")));
    writeFile(path("folder/a.txt"), "a");
    writeFile(path("folder/.hidden"), "h");
    const FilePreview preview = FilePreview::make(path("folder"));
    EXPECT_EQ(preview.kind, FilePreview::Kind::folder);
    EXPECT_EQ(preview.itemCount, 3);
    EXPECT_TRUE(preview.itemCountIsComplete);
    EXPECT_EQ(preview.name, "folder");
}

TEST_F(FilePreviewTest, DescribesOtherFilesByTypeNameSizeAndDate) {
    writeFile(path("data.bin"), QByteArray("\x00\x01\x02\xff\xfe", 5));
    const FilePreview preview = FilePreview::make(path("data.bin"));
    EXPECT_EQ(preview.kind, FilePreview::Kind::other);
    EXPECT_EQ(preview.name, "data.bin");
    EXPECT_EQ(preview.size, 5);
    EXPECT_EQ(preview.mimeType, "application/octet-stream");
    EXPECT_TRUE(preview.modified.isValid());
    EXPECT_TRUE(preview.image.isNull());
    EXPECT_TRUE(preview.text.isEmpty());

    // A file that claims to be an image but is not one falls back to the same description.
    writeFile(path("broken.png"), "not a png at all");
    EXPECT_EQ(FilePreview::make(path("broken.png")).kind, FilePreview::Kind::other);

    const FilePreview missing = FilePreview::make(path("missing.txt"));
    EXPECT_EQ(missing.kind, FilePreview::Kind::other);
    EXPECT_EQ(missing.size, -1);
}

TEST_F(FilePreviewTest, ShowsNoDateThatIsMissingOrAbsurd) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        const char* name;
        QDateTime date;
        bool shown;
    } cases[] = {
        {"an ordinary date", QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC), true},
        {"a minute ahead", now.addSecs(60), true},
        {"before 1970", QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC), false},
        {"the largest time ext4 keeps", QDateTime::fromSecsSinceEpoch(15032385535), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("dated"), "x");
        QFile file(path("dated"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(c.date, QFileDevice::FileModificationTime));
        file.close();
        ASSERT_EQ(QFileInfo(file).lastModified(), c.date) << "the file system changed the date";
        const FilePreview preview = FilePreview::make(path("dated"));
        EXPECT_EQ(preview.modified.isValid(), c.shown);
        if (c.shown) {
            EXPECT_EQ(preview.modified, c.date);
        }
    }
    EXPECT_FALSE(FilePreview::make(path("missing")).modified.isValid());
    EXPECT_FALSE(plausibleFileDate(QDateTime()).isValid());
    // What file systems that keep no dates report.
    EXPECT_FALSE(plausibleFileDate(QDateTime::fromSecsSinceEpoch(0)).isValid());
    // A date read from a damaged time stamp.
    EXPECT_FALSE(plausibleFileDate(QDateTime(QDate(132440415, 5, 1), QTime(0, 35, 38))).isValid());
}

// A 1 GB file, whatever its type, is previewed from a bounded part of it.
TEST_F(FilePreviewTest, ReadsABoundedPartOfAHugeFile) {
    constexpr qint64 gigabyte = 1024LL * 1024 * 1024;
    const std::pair<const char*, QByteArray> files[] = {
        {"huge.txt", ""},
        {"huge.png", "\x89PNG\r\n\x1a\n"},
        {"huge.pdf", ""},
        {"headed.pdf", "%PDF-1.7\n"},  // a broken PDF: its reader rebuilds the table by scanning
        {"huge.bin", ""},
        {"huge", ""},
    };
    for (const auto& [name, header] : files) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
        ASSERT_TRUE(file.resize(gigabyte));  // sparse: no disk blocks
        file.close();

        const qint64 before = bytesReadByProcess();
        ASSERT_GE(before, 0);
        const FilePreview preview = FilePreview::make(path(name));
        const qint64 read = bytesReadByProcess() - before;
        EXPECT_LT(read, FilePreview::maxDocumentBytes + 1024 * 1024) << name;
        EXPECT_EQ(preview.size, gigabyte) << name;
        if (preview.kind == FilePreview::Kind::text) {
            EXPECT_EQ(preview.text.size(), FilePreview::maxTextBytes) << name;
            EXPECT_FALSE(preview.textIsComplete);
        }
        QFile::remove(path(name));
    }
}

}  // namespace

namespace {

TEST(BoundedFile, GivesOutNoMoreThanItsBudgetAcrossSeeks) {
    QTemporaryDir dir;
    writeFile(dir.filePath("f"), QByteArray(1000, 'x'));
    BoundedFile file(dir.filePath("f"), 300);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 1000);
    EXPECT_EQ(file.read(200).size(), 200);
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.read(200).size(), 100);
    ASSERT_TRUE(file.seek(500));
    EXPECT_TRUE(file.read(10).isEmpty());
    EXPECT_EQ(file.bytesRead(), 300);
    EXPECT_FALSE(BoundedFile(dir.filePath("f"), 10).open(QIODevice::ReadWrite));
}

}  // namespace
