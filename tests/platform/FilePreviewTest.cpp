/*
 * Tests FilePreview, which turns a path into a record with a kind (image, document, text, folder
 * or other), name, size, MIME type and date. The same file also tests BoundedFile and
 * plausibleFileDate. Images are scaled down to a requested or default size, a PDF shows its first
 * page, text shows a start cut only where a character ends, and a folder counts its entries.
 * Anything that cannot be read, is past its bound or is stopped falls back to a description.
 * Several tests measure the bytes the process reads through the kernel's per-process I/O counters,
 * to show that huge, sparse or compressed inputs are read only in part.
 */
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

#include <zlib.h>

#include <stop_token>

namespace {

// The test fails if the file cannot be created. The QFile closes when it goes out of scope, which
// flushes the contents.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Bytes this process has read through read(2) and its kin so far.
qint64 bytesReadByProcess() {
    QFile io("/proc/self/io");
    // Where /proc is unavailable this gives -1, and the tests that need it fail their ASSERT_GE.
    // The rchar count covers reads from every file, this one included, which is why the read
    // limits below allow slack.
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

void writeGzip(const QString& path, const QByteArray& contents) {
    // Level 9 compression keeps the space-padded SVGs tiny, so a few kB on disk can unpack past
    // the vector bound.
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb9");
    ASSERT_NE(file, nullptr);
    // gzwrite returns the number of uncompressed bytes it took, so equality means all the contents
    // were written.
    ASSERT_EQ(gzwrite(file, contents.constData(), unsigned(contents.size())), contents.size());
    ASSERT_EQ(gzclose(file), Z_OK);
}

// An SVG picture of `bytes` bytes: a square, then a comment as long as it takes.
QByteArray svgOfSize(qint64 bytes) {
    QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
        "<rect width=\"40\" height=\"40\" fill=\"red\"/><!--";
    const QByteArray end = "--></svg>\n";
    // Spaces inside the comment fill the picture out to the requested total without changing what
    // it draws. When the fixed head and tail already exceed the request, no padding is added and
    // the result is longer than asked.
    svg.append(QByteArray(std::max<qint64>(0, bytes - svg.size() - end.size()), ' '));
    return svg + end;
}

// Each test gets its own temporary directory, removed with the fixture.
class FilePreviewTest : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(FilePreviewTest, ScalesImagesWhileReadingThem) {
    // With a 2:1 image, the default bound brings 4000×2000 down to 1024×512, keeping the ratio.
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
        // A4 is 210 by 297 mm. The two pages differ in colour, so the sampled pixel shows which
        // page was rendered.
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::red);
        writer.newPage();
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::green);
    }
    const FilePreview preview = FilePreview::make(path("doc.pdf"), QSize(300, 300));
    ASSERT_EQ(preview.kind, FilePreview::Kind::document);
    EXPECT_EQ(preview.image.height(), 300);
    // Fitting A4 into 300×300 keeps the page's ratio: the height is 300 and the width is
    // 300·210/297 = 212 in integer arithmetic, within 2 pixels for rounding.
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

    // Bytes that are not valid UTF-8 are still shown as text, decoded here to café.
    writeFile(path("latin1.txt"), "caf\xe9");
    EXPECT_EQ(FilePreview::make(path("latin1.txt")).text, QString::fromUtf8("café"));
}

TEST_F(FilePreviewTest, CountsAFoldersItems) {
    // The folder holds a subfolder, a visible file and a hidden file, and all three are counted.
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
    // Bytes that no text or image reader accepts, so the preview falls back to a description.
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

    // A missing file still gives a description, with a size of -1.
    const FilePreview missing = FilePreview::make(path("missing.txt"));
    EXPECT_EQ(missing.kind, FilePreview::Kind::other);
    EXPECT_EQ(missing.size, -1);
}

TEST_F(FilePreviewTest, ShowsNoDateThatIsMissingOrAbsurd) {
    // Dates are compared in UTC. The case a minute ahead shows that a small skew into the future
    // is still shown, while the pre-1970 date and the very large time stamp are treated as
    // implausible.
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
        // If the file system cannot keep the date exactly, the test stops here rather than blame
        // the preview.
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
    // Names with and without a type extension, and files with and without a header, so that each
    // reader is tried on the same gigabyte.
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
        // The read limit is maxDocumentBytes plus 1 MiB of slack for the /proc reads and other
        // small reads.
        EXPECT_LT(read, FilePreview::maxDocumentBytes + 1024 * 1024) << name;
        EXPECT_EQ(preview.size, gigabyte) << name;
        // Only a file previewed as text is checked for where its text was cut.
        if (preview.kind == FilePreview::Kind::text) {
            EXPECT_EQ(preview.text.size(), FilePreview::maxTextBytes) << name;
            EXPECT_FALSE(preview.textIsComplete);
        }
        // Each file is removed before the next is made, so the directory never holds more than one
        // gigabyte file.
        QFile::remove(path(name));
    }
}

// A vector picture or a PDF is decoded whole, at a cost that grows with the file however small
// the preview: past its input bound (an SVG's text once decompressed) it is shown as its type.
TEST_F(FilePreviewTest, AVectorPictureIsPreviewedOnlyUpToItsInputBound) {
    constexpr qint64 bound = FilePreview::maxVectorBytes;
    const QByteArray small = svgOfSize(4096);
    const QByteArray large = svgOfSize(bound + 1);
    writeFile(path("small.svg"), small);
    writeFile(path("at-bound.svg"), svgOfSize(bound));
    writeFile(path("large.svg"), large);
    writeGzip(path("small.svgz"), small);
    writeGzip(path("at-bound.svgz"), svgOfSize(bound));
    writeGzip(path("bomb.svgz"), large);  // a few kB that decompress past the bound
    QByteArray packed;
    {
        writeGzip(path("whole.svgz"), small);
        QFile whole(path("whole.svgz"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        packed = whole.readAll();
    }
    // A gzip stream cut in half fails partway through decompression, so it cannot be shown as a
    // picture.
    writeFile(path("cut.svgz"), packed.left(packed.size() / 2));
    const struct {
        const char* name;
        FilePreview::Kind kind;
    } cases[] = {
        {"small.svg", FilePreview::Kind::image},     {"at-bound.svg", FilePreview::Kind::image},
        {"large.svg", FilePreview::Kind::other},     {"small.svgz", FilePreview::Kind::image},
        {"at-bound.svgz", FilePreview::Kind::image}, {"bomb.svgz", FilePreview::Kind::other},
        {"cut.svgz", FilePreview::Kind::other},
    };
    for (const auto& test : cases) {
        const qint64 before = bytesReadByProcess();
        // At a 20×20 size the decoded red square fills the whole image.
        const FilePreview preview = FilePreview::read(path(test.name), QSize(20, 20));
        const qint64 read = bytesReadByProcess() - before;
        EXPECT_EQ(preview.kind, test.kind) << test.name;
        EXPECT_EQ(preview.name, test.name);
        if (test.kind == FilePreview::Kind::image) {
            EXPECT_EQ(preview.image.size(), QSize(20, 20)) << test.name;
            EXPECT_EQ(preview.image.pixelColor(10, 10), QColor(Qt::red)) << test.name;
        } else {
            EXPECT_TRUE(preview.image.isNull()) << test.name;
            // Whether the file is plain, a compression bomb or cut short, a refusal costs under 1
            // MiB of reads.
            EXPECT_LT(read, 1024 * 1024) << test.name << ": the file was read";
        }
    }
}

TEST_F(FilePreviewTest, APdfPastItsInputBoundIsNotRendered) {
    {
        QPdfWriter writer(path("doc.pdf"));
        QPainter painter(&writer);
        painter.drawText(100, 100, "page");
    }
    QFile pdf(path("doc.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadWrite));
    // The size of the rendered PDF before any padding.
    const qint64 pdfSize = pdf.size();
    EXPECT_EQ(FilePreview::read(path("doc.pdf"), QSize(50, 50)).kind, FilePreview::Kind::document);
    // Trailing bytes after a PDF's end are ignored by its readers: the same page, a larger file.
    ASSERT_TRUE(pdf.resize(FilePreview::maxDocumentBytes + 1));
    pdf.close();
    const qint64 before = bytesReadByProcess();
    const FilePreview large = FilePreview::read(path("doc.pdf"), QSize(50, 50));
    EXPECT_EQ(large.kind, FilePreview::Kind::other);
    EXPECT_TRUE(large.image.isNull());
    EXPECT_LT(bytesReadByProcess() - before, 1024 * 1024);
    // Confirms the unpadded PDF was under the bound, so only the padding pushed the second read
    // past it.
    EXPECT_GT(FilePreview::maxDocumentBytes + 1, pdfSize);
}

// A read asked to stop before it starts touches nothing; an item without reading is its name and
// the type its name tells.
TEST_F(FilePreviewTest, AStoppedReadAndAnUnreadItemTellOnlyTheName) {
    QDir(dir.path()).mkdir("folder");
    writeFile(path("folder/a.txt"), "a");
    writeFile(path("notes.txt"), "some notes");
    std::stop_source stop;
    // The stop is requested before the read begins.
    stop.request_stop();
    for (const char* name : {"folder", "notes.txt"}) {
        const FilePreview stopped = FilePreview::read(path(name), QSize(20, 20), stop.get_token());
        EXPECT_EQ(stopped.kind, FilePreview::Kind::other) << name;
        EXPECT_EQ(stopped.name, name);
        EXPECT_EQ(stopped.itemCount, 0) << name;
        EXPECT_TRUE(stopped.text.isEmpty()) << name;
    }
    // unread goes by the name alone, so even a path that does not exist gets a MIME type from its
    // extension.
    const FilePreview unread = FilePreview::unread(path("notes.txt"));
    EXPECT_EQ(unread.name, "notes.txt");
    EXPECT_EQ(unread.mimeType, "text/plain");
    EXPECT_EQ(unread.size, -1) << "not looked at";
    EXPECT_FALSE(unread.modified.isValid());
    EXPECT_EQ(FilePreview::unread("/no/such/place/x.png").mimeType, "image/png");
}

}  // namespace

namespace {

// With a budget of 300 on a 1000-byte file, the first read takes 200, and seeking back does not
// refund them, so the next read gets the remaining 100. Once the budget is spent, a read anywhere
// gives nothing. Opening for writing is refused.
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
