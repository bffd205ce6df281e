#pragma once

#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

#include <stop_token>

// What a preview of a file shows: the picture of an image, the first page of a PDF, the start of
// a text file, a folder's icon and item count, or else the icon of the file's type with its name,
// size and modification time. Making one reads a bounded amount of the file, whatever its size,
// and only ever opens a regular file; a read that blocks (a hung network mount) blocks the caller,
// so the window makes previews on a worker thread.
class FilePreview {
public:
    enum class Kind { image, document, text, folder, other };

    static constexpr qint64 maxTextBytes = 64 * 1024;
    // A PDF or a vector image (SVG) costs memory as its content grows, however small its
    // preview: a larger file (an SVG's text once decompressed) is shown as its type's icon.
    static constexpr qint64 maxDocumentBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxVectorBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxFolderItems = 10'000;
    static constexpr QSize defaultBound{1024, 1024};
    // A picture whose decoder cannot scale while reading is decoded whole first: one larger than
    // this is shown as its type's icon instead.
    static constexpr qint64 maxDecodedPixels = 32LL * 1024 * 1024;

    // Pictures are scaled while they are read to fit inside `bound`, keeping their aspect.
    static FilePreview make(const QString& path, QSize bound = defaultBound);
    // As `make`, but without the icon: safe on any thread (the icon theme is not). Once `stop`
    // is requested it reads no more and gives what it has.
    static FilePreview read(const QString& path, QSize bound = defaultBound,
                            std::stop_token stop = {});
    // What is known of a file without touching it: its name, and the type its name gives.
    static FilePreview unread(const QString& path);
    // Looks the type's (or folder's) icon up in the icon theme; GUI thread only.
    void resolveIcon();

    Kind kind = Kind::other;
    QString name;
    QString mimeType;
    QIcon icon;       // of the type (or folder); may be null where the icon theme has none
    qint64 size = 0;  // bytes; -1 for a file that cannot be read
    QDateTime modified;
    QImage image;  // image and document
    QString text;  // text: the start of the file
    bool textIsComplete = false;
    qint64 itemCount = 0;  // folder: counted up to maxFolderItems
    bool itemCountIsComplete = false;
};
