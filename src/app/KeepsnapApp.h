#pragma once

#include "app/AppDelegate.h"
#include "app/UpdaterController.h"

#include <QMainWindow>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <memory>

class ContentView;

// The application: its delegate, its updater, and its one window with the clip history.
class KeepsnapApp : public QObject {
    Q_OBJECT

public:
    // In this order: installs the delegate, creates the updater controller with its updater
    // started, and builds the window (not shown yet) with its menus.
    explicit KeepsnapApp(QObject* parent = nullptr);
    ~KeepsnapApp() override;

    // The window's designed size, kept wherever the screen's available area holds it.
    static constexpr QSize designedSize{900, 600};

    // Shows the window, no larger than the screen's available area, then tells the delegate
    // that launching has finished.
    void launch();
    // Brings the window back, with everything it held, after the application was hidden.
    void showWindow();

    AppDelegate& appDelegate() { return appDelegate_; }
    UpdaterController& updaterController() { return updaterController_; }
    QMainWindow& window() const { return *window_; }
    ContentView& contentView() const { return *contentView_; }

private:
    void buildMenuCommands();
    void showAbout();
    // Until the window has been on screen once: shows it anew when it is still not exposed.
    void checkShownAtLaunch();
    // Shrinks and moves the window, frame included, into its screen's available area.
    void fitToScreen();

    AppDelegate appDelegate_;
    UpdaterController updaterController_;
    std::unique_ptr<QMainWindow> window_;
    ContentView* contentView_;
    QTimer launchCheck_;
    int launchChecksLeft_ = 0;
};
