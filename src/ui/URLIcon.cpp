#include "ui/URLIcon.h"

#include "platform/Workspace.h"
#include "ui/AspectFit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {

// Qt has no "hidden from accessibility" switch for a widget. The icon's accessible object has no
// role, no name and no description and is marked invisible, which screen readers skip; the
// application name beside it is what they read.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override {
        QAccessible::State hidden;
        hidden.invisible = true;
        return hidden;
    }
};

QAccessibleInterface* hiddenIconFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("URLIcon") && object != nullptr && object->isWidgetType()) {
        return new HiddenAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void installHiddenIconFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(hiddenIconFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

URLIcon::URLIcon(QUrl url, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), icon_(Workspace::shared()->icon(url_.path())) {
    installHiddenIconFactory();
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize URLIcon::iconAspect() const {
    const QList<QSize> sizes = icon_.availableSizes();
    const auto area = [](QSize size) { return qint64(size.width()) * size.height(); };
    const QSize largest =
        sizes.isEmpty() ? icon_.actualSize(QSize(256, 256))
                        : *std::max_element(sizes.begin(), sizes.end(),
                                            [&](QSize a, QSize b) { return area(a) < area(b); });
    return largest.isEmpty() ? QSize(1, 1) : largest;
}

QSize URLIcon::sizeForHeight(int height) const {
    const QSize aspect = iconAspect();
    return {qRound(double(height) * aspect.width() / aspect.height()), height};
}

QSize URLIcon::sizeHint() const {
    return sizeForHeight(16);
}

void URLIcon::paintEvent(QPaintEvent*) {
    if (icon_.isNull()) {
        return;
    }
    const QRect target = aspectFitRect(iconAspect(), rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pixmap is scaled to the target, so an icon with fewer sizes is still stretched evenly.
    painter.drawPixmap(target, icon_.pixmap(target.size(), devicePixelRatioF()));
}
