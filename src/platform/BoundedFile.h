#pragma once

#include <QFile>
#include <QIODevice>

// A read-only file that gives out at most `budget` bytes in all, however often it is read or
// seeked, so a reader that would scan a huge or broken file stops at the budget instead.
class BoundedFile : public QIODevice {
public:
    BoundedFile(const QString& path, qint64 budget);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 position) override;

    qint64 bytesRead() const { return bytesRead_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile file_;
    qint64 budget_;
    qint64 bytesRead_ = 0;
};
