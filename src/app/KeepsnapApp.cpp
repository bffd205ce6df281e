#include "app/KeepsnapApp.h"

#include "app/BuildInfo.h"
#include "app/CheckForUpdatesView.h"
#include "ui/ContentView.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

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
    window_->resize(900, 600);
    buildMenuCommands();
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
    window_->show();
    QTimer::singleShot(0, &appDelegate_, &AppDelegate::applicationDidFinishLaunching);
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
