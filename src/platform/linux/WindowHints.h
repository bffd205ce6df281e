#pragma once

#include <QString>

// What a window says about the application that made it.
struct WindowHints {
    QString kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE
    QString gtkApplicationId;  // _GTK_APPLICATION_ID
    QString wmInstance;        // WM_CLASS, first string
    QString wmClass;           // WM_CLASS, second string

    bool operator==(const WindowHints&) const = default;
};
