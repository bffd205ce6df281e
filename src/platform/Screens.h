#pragma once

#include "platform/PlatformService.h"

#include <QList>
#include <QRectF>

// The frames of the screens, in the window list's coordinates, in the desktop's order.
class Screens : public PlatformService<Screens> {
public:
    virtual ~Screens() = default;

    virtual QList<QRectF> frames() const = 0;

    // The screens Qt knows of.
    static std::shared_ptr<Screens> makeDefault();
};
