/*
 * Wraps a QFile as an unbuffered, read-only device whose reads all draw on one byte budget that
 * seeking never refills.
 */
#include "platform/BoundedFile.h"

BoundedFile::BoundedFile(const QString& path, qint64 budget) : file_(path), budget_(budget) {}

bool BoundedFile::open(OpenMode mode) {
    if ((mode & WriteOnly) != 0 || !file_.open(QIODevice::ReadOnly)) {
        return false;
    }
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void BoundedFile::close() {
    file_.close();
    QIODevice::close();
}

bool BoundedFile::seek(qint64 position) {
    return QIODevice::seek(position) && file_.seek(position);
}

qint64 BoundedFile::readData(char* data, qint64 maxSize) {
    // Example: with a budget of 100 and 90 bytes already read, a 64-byte request gets 10 bytes;
    // the next request returns -1, the end of data.
    const qint64 allowed = std::min(maxSize, budget_ - bytesRead_);
    if (allowed <= 0) {
        return maxSize == 0 ? 0 : -1;
    }
    const qint64 got = file_.read(data, allowed);
    if (got > 0) {
        bytesRead_ += got;
    }
    return got;
}
