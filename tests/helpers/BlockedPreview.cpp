// A file preview whose worker blocks for ever: the preview of a FIFO is made by opening it, and
// nobody ever opens it for writing. Prints "blocked" once the worker is about to open it, and quits
// (as the application does: it leaves its event loop, then ends as main() ends) when a line "quit"
// comes on standard input.
//
//   keepsnap-blocked-preview FIFO
#include "ui/FilePreviewView.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QUrl>

#include <unistd.h>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: keepsnap-blocked-preview FIFO\n");
        return 2;
    }
    FilePreviewView view(nullptr, [](const QString& path, std::stop_token) {
        std::printf("blocked\n");
        std::fflush(stdout);
        QFile fifo(path);
        fifo.open(QIODevice::ReadOnly);  // waits for a writer that never comes
        return FilePreview::read(path);
    });
    view.setPreviewItem(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char line[64] = {};
        const ssize_t got = read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0 || QByteArray(line).startsWith("quit")) {
            QCoreApplication::exit(0);
        }
    });
    const int code = QApplication::exec();
    DetachedWorkers::exitNowIfBusy(code);  // as main() does
    return code;
}
