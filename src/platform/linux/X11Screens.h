#pragma once

#include "platform/Screens.h"
#include "platform/linux/XcbConnection.h"

#include <xcb/randr.h>

#include <QList>
#include <QRectF>

#include <optional>

// The screens as the X server's RandR monitors, in root pixels like the bounds of the window
// list. Qt's screen geometry is in device-independent pixels, which differ as soon as a scale
// factor applies. Used on the main thread only.
class X11Screens final : public Screens {
public:
    QList<QRectF> frames() const override;

private:
    // Qt's view of the screens, which follows the server's: while it stays the same, so do the
    // monitors, and they are not asked for again.
    struct QtScreens {
        QList<QRect> geometries;
        QList<qreal> ratios;
        bool operator==(const QtScreens&) const = default;
    };
    static std::optional<QtScreens> qtScreens();

    XcbSession x_;
    mutable std::optional<QtScreens> readFor_;
    mutable QList<QRectF> frames_;
};

// The rectangles of the monitors in the reply to `cookie`, asked for on the root window; the
// root's own rectangle where the server lists none.
QList<QRectF> monitorRects(const XcbConnection& x, xcb_randr_get_monitors_cookie_t cookie);
