/*
 * Reads /proc files, link targets and folder listings through plain POSIX calls, and each failure
 * gives nothing or an empty list. read checks the file type by path and again by descriptor, then
 * fills a buffer one byte past its bound to tell whether more remains.
 */
#include "platform/linux/ProcFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <memory>

namespace {

// Closes the descriptor when the scope ends, so every early return in read releases it; a failed
// open leaves -1, which is not closed.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

}  // namespace

namespace ProcFile {

std::optional<QByteArray> read(const QString& path, qsizetype bound, Excess excess) {
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device may act on it, and a FIFO would wait for
    // a writer. Looked at again once open, in case it was swapped in between.
    struct stat before {};
    if (lstat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return std::nullopt;
    }
    // O_NOFOLLOW refuses a link in the last component, and O_NONBLOCK keeps a FIFO from blocking
    // the open itself.
    const Descriptor file{
        open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)};
    struct stat opened {};
    if (file.fd < 0 || fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return std::nullopt;
    }
    // One byte past the bound tells whether there is more.
    QByteArray bytes(bound + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + size, size_t(bytes.size() - size));
        // A signal interrupted the call before any data arrived, so it is retried; other errors
        // read as unknown.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        size += got;
    }
    // Example: with bound 4096, a 5000-byte file fills all 4097 bytes; cut keeps 4096, and unknown
    // gives nothing. A file of exactly 4096 bytes ends with a zero read and is kept whole.
    if (size > bound) {
        if (excess == Excess::unknown) {
            return std::nullopt;
        }
        size = bound;
    }
    bytes.truncate(size);
    return bytes;
}

std::optional<QString> linkTarget(const QString& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(QFile::encodeName(path).constData(), target, sizeof target);
    // readlink adds no terminator and truncates silently, so a target that fills the whole buffer
    // may have been cut and is refused.
    if (length <= 0 || size_t(length) >= sizeof target) {
        return std::nullopt;
    }
    return QFile::decodeName(QByteArray(target, length));
}

QList<qint64> numericEntries(const QString& folder, qsizetype limit) {
    QList<qint64> numbers;
    const auto closeDirectory = [](DIR* directory) { closedir(directory); };
    const std::unique_ptr<DIR, decltype(closeDirectory)> directory(
        opendir(QFile::encodeName(folder).constData()), closeDirectory);
    if (!directory) {
        return numbers;
    }
    // Only numeric names count toward the limit, and non-numeric entries are skipped.
    while (numbers.size() < limit) {
        const dirent* const entry = readdir(directory.get());
        if (entry == nullptr) {
            break;
        }
        bool numeric = false;
        const qint64 number = QByteArray(entry->d_name).toLongLong(&numeric);
        if (numeric && number >= 0) {
            numbers.append(number);
        }
    }
    return numbers;
}

}  // namespace ProcFile
