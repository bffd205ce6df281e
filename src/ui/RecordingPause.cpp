#include "ui/RecordingPause.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <utility>

namespace RecordingPause {

void resumeAfter(const Defaults::Key<bool>& watching, std::chrono::milliseconds delay,
                 std::function<void()> resume) {
    // Held by the preferences, not the pane: recording resumes even when the pane is gone.
    auto* timer = new QTimer(&watching.store());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Whichever comes first resumes; the other finds nothing left to do.
    const auto pending = std::make_shared<std::function<void()>>(std::move(resume));
    const auto finish = [timer, pending] {
        if (const std::function<void()> run = std::exchange(*pending, {})) {
            timer->stop();
            timer->deleteLater();
            run();
        }
    };
    QObject::connect(timer, &QTimer::timeout, timer, finish);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, timer, finish);
    timer->start(delay);
}

}  // namespace RecordingPause
