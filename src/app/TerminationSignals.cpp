#include "app/TerminationSignals.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler; one instance at a time.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing to do if the pipe is full: a quit is already on its way.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
        qWarning("Keepsnap cannot watch for termination signals.");
        return;
    }
    writeEnd = fds_[0];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(fds_[1], bytes, sizeof bytes) > 0) {
        }
        // Straight out, as the Quit command: the delegate would refuse a quit that closes windows.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals) {
        sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals) {
        sigaction(signal, &action, nullptr);
    }
    notifier_.reset();
    writeEnd = -1;
    for (const int fd : fds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}
