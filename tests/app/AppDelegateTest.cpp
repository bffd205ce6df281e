/*
 * Checks that the delegate takes the window shown at launch, turns closing it into hiding the
 * whole application until unhidden, and leaves windows shown later alone when none was there at
 * launch.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>

TEST(AppDelegate, ClosingTheFirstWindowHidesTheApplicationAndKeepsTheWindow) {
    AppDelegate delegate;
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());

    QMainWindow window;
    window.show();
    QDialog dialog(&window);
    dialog.show();
    delegate.applicationDidFinishLaunching();
    ASSERT_EQ(delegate.delegatedWindow(), &window);

    // close() returning false means the close was refused, so the window is hidden but not
    // destroyed, and unhiding can show it again.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(dialog.isVisible()) << "hiding the application hides all of its windows";

    delegate.unhideApplication();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(AppDelegate, WithoutAWindowAtLaunchNothingInterceptsALaterClose) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.delegatedWindow(), nullptr);

    QMainWindow later;
    later.show();
    EXPECT_TRUE(later.close());
    EXPECT_FALSE(later.isVisible());
}
