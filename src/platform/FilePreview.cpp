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

QImage readImage(const QString& path, QSize bound) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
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

QIcon typeIcon(const QMimeType& type) {
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

}  // namespace

FilePreview FilePreview::make(const QString& path, QSize bound) {
    FilePreview preview;
    const QFileInfo info(path);
    preview.name = info.fileName().isEmpty() ? path : info.fileName();
    preview.modified = plausibleFileDate(info.lastModified());
    preview.size = info.exists() ? info.size() : -1;

    if (info.isDir()) {
        preview.kind = Kind::folder;
        preview.mimeType = QStringLiteral("inode/directory");
        preview.icon = QIcon::fromTheme(QStringLiteral("folder"));
        countItems(path, preview);
        return preview;
    }

    // Matched by name and by the first bytes of the file only.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    preview.mimeType = type.name();
    preview.icon = typeIcon(type);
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
