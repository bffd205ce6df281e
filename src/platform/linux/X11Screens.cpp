#include "platform/linux/X11Screens.h"

#include "platform/linux/LinuxPlatform.h"

#include <QGuiApplication>
#include <QScreen>

QList<QRectF> monitorRects(const XcbConnection& x, xcb_randr_get_monitors_cookie_t cookie) {
    QList<QRectF> rects;
    if (x.hasMonitors()) {
        if (const auto monitors = x.reply(xcb_randr_get_monitors_reply, cookie)) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                rects.append(QRectF(it.data->x, it.data->y, it.data->width, it.data->height));
            }
        }
    }
    if (rects.isEmpty()) {
        rects.append(QRectF(x.rootGeometry()));
    }
    return rects;
}

std::optional<X11Screens::QtScreens> X11Screens::qtScreens() {
    if (QGuiApplication::instance() == nullptr) {
        return std::nullopt;
    }
    QtScreens screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.geometries.append(screen->geometry());
        screens.ratios.append(screen->devicePixelRatio());
    }
    return screens;
}

QList<QRectF> X11Screens::frames() const {
    const std::optional<QtScreens> current = qtScreens();
    if (current && readFor_ == current) {
        return frames_;
    }
    const XcbConnection* const x = x_.get();
    if (x == nullptr) {
        return {};
    }
    const auto cookie = x->hasMonitors() ? xcb_randr_get_monitors(x->raw(), x->root(), 1)
                                         : xcb_randr_get_monitors_cookie_t{};
    frames_ = monitorRects(*x, cookie);
    readFor_ = current;
    return frames_;
}

std::shared_ptr<Screens> LinuxPlatform::makeScreens() {
    return std::make_shared<X11Screens>();
}
