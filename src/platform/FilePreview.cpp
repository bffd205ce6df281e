#include "platform/FilePreview.h"

#include "platform/BoundedFile.h"
#include "platform/FileDate.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <zlib.h>

#include <algorithm>
#include <optional>

#ifdef KEEPSNAP_HAVE_QT_PDF
#include <QPdfDocument>
#endif

namespace {

constexpr qint64 sniffedBytes = 16 * 1024;

QImage readImage(QImageReader& reader, QSize bound) {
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

QImage readImage(const QString& path, QSize bound) {
    QImageReader reader(path);
    return readImage(reader, bound);
}

bool isVectorImage(const QMimeType& type) {
    return type.inherits(QStringLiteral("image/svg+xml")) ||
           type.inherits(QStringLiteral("image/svg+xml-compressed"));
}

// The text of gzip-compressed bytes, when it is whole and no longer than `limit`; else nothing.
// The decoder's own decompression has no bound: a small file can expand a thousandfold.
std::optional<QByteArray> inflateBounded(const QByteArray& packed, qint64 limit) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {  // 16: a gzip header
        return std::nullopt;
    }
    QByteArray text(qsizetype(std::min<qint64>(limit + 1, 4 * packed.size() + 4096)),
                    Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == uLong(text.size())) {
            if (text.size() > limit) {
                break;
            }
            text.resize(qsizetype(std::min<qint64>(limit + 1, 2 * text.size())));
        }
        stream.next_out = reinterpret_cast<Bytef*>(text.data()) + stream.total_out;
        stream.avail_out = uInt(text.size() - qsizetype(stream.total_out));
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const qint64 length = qint64(stream.total_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || length > limit) {
        return std::nullopt;
    }
    text.truncate(qsizetype(length));
    return text;
}

// A vector image is decoded whole, its whole text held as a tree, before anything is drawn: only
// a text within the bound is given to the decoder, read here (a file that grew since it was
// looked at is not read past the bound).
QImage readVectorImage(const QString& path, const QMimeType& type, qint64 size, QSize bound) {
    constexpr qint64 limit = FilePreview::maxVectorBytes;
    QFile file(path);
    if (size > limit || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::optional<QByteArray> text = file.read(limit + 1);
    if (text->size() > limit) {
        return {};
    }
    if (type.inherits(QStringLiteral("image/svg+xml-compressed"))) {
        text = inflateBounded(*text, limit);
        if (!text) {
            return {};
        }
    }
    QBuffer buffer(&*text);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    return readImage(reader, bound);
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

void countItems(const QString& path, FilePreview& preview, const std::stop_token& stop) {
    QDirIterator items(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (preview.itemCount < FilePreview::maxFolderItems && !stop.stop_requested() &&
           items.hasNext()) {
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

FilePreview FilePreview::unread(const QString& path) {
    FilePreview preview;
    const QFileInfo info(path);  // its name only: nothing here reaches the file
    preview.name = info.fileName().isEmpty() ? path : info.fileName();
    preview.mimeType = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    preview.size = -1;
    return preview;
}

FilePreview FilePreview::read(const QString& path, QSize bound, std::stop_token stop) {
    if (stop.stop_requested()) {
        return unread(path);
    }
    FilePreview preview;
    const QFileInfo info(path);
    preview.name = info.fileName().isEmpty() ? path : info.fileName();
    preview.modified = plausibleFileDate(info.lastModified());
    preview.size = info.exists() ? info.size() : -1;

    if (info.isDir()) {
        preview.kind = Kind::folder;
        preview.mimeType = QStringLiteral("inode/directory");
        countItems(path, preview, stop);
        return preview;
    }

    const QMimeType type = sniffType(info);
    preview.mimeType = type.name();
    if (!info.isFile() || !info.isReadable() || stop.stop_requested()) {
        return preview;
    }
    if (type.inherits(QStringLiteral("application/pdf"))) {
        if (preview.size <= maxDocumentBytes) {
            preview.image = renderFirstPage(path, bound);
        }
        preview.kind = preview.image.isNull() ? Kind::other : Kind::document;
    } else if (isVectorImage(type)) {
        preview.image = readVectorImage(path, type, preview.size, bound);
        preview.kind = preview.image.isNull() ? Kind::other : Kind::image;
    } else if (QImageReader::supportedMimeTypes().contains(type.name().toLatin1())) {
        preview.image = readImage(path, bound);
        preview.kind = preview.image.isNull() ? Kind::other : Kind::image;
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        readText(path, preview);
        preview.kind = Kind::text;
    }
    return preview;
}
