#include "platform/FilePreview.h"

#include "platform/BoundedFile.h"
#include "platform/FileDate.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#ifdef KEEPSNAP_HAVE_QT_PDF
#include <QPdfDocument>
#endif

namespace {

constexpr qint64 sniffedBytes = 16 * 1024;

QImage readImage(const QString& path, QSize bound) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // JPEG decodes straight to a smaller size; other formats are decoded whole, then scaled.
    if (reader.format() != "jpeg" &&
        qint64(size.width()) * size.height() > FilePreview::maxDecodedPixels) {
        return {};
    }
    if (!size.isEmpty() && (size.width() > bound.width() || size.height() > bound.height())) {
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    }
    return reader.read();
}

QImage renderFirstPage([[maybe_unused]] const QString& path, [[maybe_unused]] QSize bound) {
#ifdef KEEPSNAP_HAVE_QT_PDF
    // A PDF whose cross-reference table is broken is scanned from end to end to rebuild it; the
    // budget stops that scan in a huge file.
    BoundedFile file(path, FilePreview::maxDocumentBytes);
    if (!file.open(QIODevice::ReadOnly) || !file.peek(1024).contains("%PDF-")) {
        return {};
    }
    QPdfDocument document;
    document.load(&file);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        return {};
    }
    const QSize page = document.pagePointSize(0).toSize();
    if (page.isEmpty()) {
        return {};
    }
    return document.render(0, page.scaled(bound, Qt::KeepAspectRatio));
#else
    return {};
#endif
}

void readText(const QString& path, FilePreview& preview) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.read(FilePreview::maxTextBytes);
    preview.textIsComplete = file.atEnd();
    // A character cut by the bound stays in the decoder instead of showing as garbage.
    QStringDecoder utf8(QStringDecoder::Utf8, preview.textIsComplete
                                                  ? QStringConverter::Flag::Stateless
                                                  : QStringConverter::Flag::Default);
    preview.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        preview.text = QString::fromLatin1(bytes);
    }
}

void countItems(const QString& path, FilePreview& preview) {
    QDirIterator items(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (preview.itemCount < FilePreview::maxFolderItems && items.hasNext()) {
        items.next();
        ++preview.itemCount;
    }
    preview.itemCountIsComplete = !items.hasNext();
}

// The file's type by its name and its first bytes, read here rather than by the MIME database,
// which would hold its lock while a read blocks. Only a regular file is opened: opening a FIFO
// would wait for a writer, and reading one takes the data from its real reader.
QMimeType sniffType(const QFileInfo& info) {
    const QMimeDatabase types;
    if (!info.isFile() || !info.isReadable()) {
        return types.mimeTypeForFile(info.filePath(), QMimeDatabase::MatchExtension);
    }
    QFile file(info.filePath());
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(sniffedBytes) : QByteArray();
    return types.mimeTypeForFileNameAndData(info.fileName(), head);
}

}  // namespace

FilePreview FilePreview::make(const QString& path, QSize bound) {
    FilePreview preview = read(path, bound);
    preview.resolveIcon();
    return preview;
}

void FilePreview::resolveIcon() {
    if (kind == Kind::folder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
        return;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

FilePreview FilePreview::read(const QString& path, QSize bound) {
    FilePreview preview;
    const QFileInfo info(path);
    preview.name = info.fileName().isEmpty() ? path : info.fileName();
    preview.modified = plausibleFileDate(info.lastModified());
    preview.size = info.exists() ? info.size() : -1;

    if (info.isDir()) {
        preview.kind = Kind::folder;
        preview.mimeType = QStringLiteral("inode/directory");
        countItems(path, preview);
        return preview;
    }

    const QMimeType type = sniffType(info);
    preview.mimeType = type.name();
    if (!info.isFile() || !info.isReadable()) {
        return preview;
    }
    if (type.inherits(QStringLiteral("application/pdf"))) {
        preview.image = renderFirstPage(path, bound);
        preview.kind = preview.image.isNull() ? Kind::other : Kind::document;
    } else if (QImageReader::supportedMimeTypes().contains(type.name().toLatin1())) {
        preview.image = readImage(path, bound);
        preview.kind = preview.image.isNull() ? Kind::other : Kind::image;
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        readText(path, preview);
        preview.kind = Kind::text;
    }
    return preview;
}
