#include "app/KeepsnapApp.h"

#include "app/BuildInfo.h"
#include "app/CheckForUpdatesView.h"
#include "ui/ContentView.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

KeepsnapApp::KeepsnapApp(QObject* parent)
    : QObject(parent),
      appDelegate_(),
      updaterController_(true),
      window_(std::make_unique<QMainWindow>()),
      contentView_(new ContentView(window_.get())) {
    QApplication::setQuitOnLastWindowClosed(
        appDelegate_.applicationShouldTerminateAfterLastWindowClosed());

    window_->setObjectName(QStringLiteral("mainWindow"));
    window_->setWindowIcon(
        QIcon::fromTheme(QStringLiteral("keepsnap"), QIcon(QStringLiteral(":/keepsnap.svg"))));
    window_->setWindowTitle(QString());  // the desktop shows the application's name
    window_->setCentralWidget(contentView_);
    window_->addToolBar(Qt::TopToolBarArea, contentView_->windowToolbar());
    contentView_->windowToolbar()->show();
    window_->setUnifiedTitleAndToolBarOnMac(true);
    window_->resize(designedSize);
    buildMenuCommands();
    launchCheck_.setInterval(std::chrono::seconds(1));
    connect(&launchCheck_, &QTimer::timeout, this, &KeepsnapApp::checkShownAtLaunch);
}

KeepsnapApp::~KeepsnapApp() = default;

void KeepsnapApp::buildMenuCommands() {
    // File: no command opens a further window.
    QMenu* file = window_->menuBar()->addMenu(tr("&File"));
    QAction* close = file->addAction(tr("&Close Window"), window_.get(), &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    // A held key must not close the window again as soon as a later launch has shown it.
    close->setAutoRepeat(false);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, [] {
        // Straight out: a quit that asked the windows first would be refused by the delegate.
        QCoreApplication::exit(0);
    });
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);

    QMenu* help = window_->menuBar()->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("About Keepsnap"), this, &KeepsnapApp::showAbout);
    about->setMenuRole(QAction::AboutRole);
    help->addSeparator();
    help->addAction(new CheckForUpdatesView(updaterController_.updater(), help));
}

void KeepsnapApp::showAbout() {
    QMessageBox::about(window_.get(), tr("About Keepsnap"),
                       tr("<h3>Keepsnap %1</h3><p>Keeps a history of the clipboard.</p>")
                           .arg(QString::fromUtf8(keepsnapVersion)));
}

void KeepsnapApp::launch() {
    if (const QScreen* screen = window_->screen()) {
        window_->resize(designedSize.boundedTo(screen->availableGeometry().size()));
    }
    window_->show();
    // A window manager that starts at the same moment (an autostart at login) can take over the
    // screen while the window is being mapped and never map it. Shown anew, the window reaches
    // whichever manager is there by then.
    launchChecksLeft_ = 10;
    launchCheck_.start();
    QTimer::singleShot(0, &appDelegate_, &AppDelegate::applicationDidFinishLaunching);
}

void KeepsnapApp::checkShownAtLaunch() {
    const QWindow* handle = window_->windowHandle();
    if (!window_->isVisible() || window_->isMinimized() || !handle || --launchChecksLeft_ < 0) {
        launchCheck_.stop();
        return;
    }
    if (handle->isExposed()) {
        launchCheck_.stop();
        fitToScreen();  // the frame's size is known now
        return;
    }
    window_->hide();
    window_->show();
}

void KeepsnapApp::fitToScreen() {
    const QScreen* screen = window_->screen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = window_->frameGeometry();
    // At a fractional scale the frame and the area are rounded to whole units here but not on
    // screen: a window cut to the area loses one unit more, so it never overhangs by a pixel.
    const int rounding =
        window_->devicePixelRatio() == std::floor(window_->devicePixelRatio()) ? 0 : 1;
    const QSize frameExtra = frame.size() - window_->size();
    QSize fitting = window_->size();
    if (frame.width() > available.width()) {
        fitting.setWidth(available.width() - frameExtra.width() - rounding);
    }
    if (frame.height() > available.height()) {
        fitting.setHeight(available.height() - frameExtra.height() - rounding);
    }
    if (fitting != window_->size()) {
        window_->resize(fitting.expandedTo(window_->minimumSizeHint()));
    }
    QRect moved(frame.topLeft(), window_->size() + frameExtra);
    moved.moveRight(std::min(moved.right(), available.right()));
    moved.moveBottom(std::min(moved.bottom(), available.bottom()));
    moved.moveLeft(std::max(moved.left(), available.left()));
    moved.moveTop(std::max(moved.top(), available.top()));
    if (moved.topLeft() != frame.topLeft()) {
        window_->move(moved.topLeft());
    }
}

void KeepsnapApp::showWindow() {
    appDelegate_.unhideApplication();
    // Unmapped by another client, the window still counts as shown here: show it anew.
    if (window_->isVisible() && !window_->isMinimized() && window_->windowHandle() &&
        !window_->windowHandle()->isExposed()) {
        window_->hide();
    }
    if (window_->isMinimized()) {
        window_->showNormal();
    } else {
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
}
