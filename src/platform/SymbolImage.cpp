#include "platform/SymbolImage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QThread>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace {

using Drawing = void (*)(QPainter&);

// Each fallback is drawn on a 64 × 64 canvas with the pen and brush set by `drawFallback`.

void drawPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(14, 6);
    page.lineTo(40, 6);
    page.lineTo(52, 18);
    page.lineTo(52, 58);
    page.lineTo(14, 58);
    page.closeSubpath();
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(40, 6), QPointF(40, 18), QPointF(52, 18)}));
}

void drawDoc(QPainter& p) {
    drawPage(p);
}

void drawRichDoc(QPainter& p) {
    drawPage(p);
    for (int y = 28; y <= 48; y += 10) {
        p.drawLine(QPointF(22, y), QPointF(44, y));
    }
}

void drawUnderlinedText(QPainter& p) {
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 4, 64, 40), Qt::AlignCenter, QStringLiteral("abc"));
    p.setPen(QPen(p.pen().color(), 4, Qt::DotLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 52), QPointF(54, 52));
}

void drawTrash(QPainter& p) {
    p.drawLine(QPointF(10, 14), QPointF(54, 14));
    p.drawRect(QRectF(26, 6, 12, 8));
    QPainterPath can;
    can.moveTo(16, 14);
    can.lineTo(20, 58);
    can.lineTo(44, 58);
    can.lineTo(48, 14);
    p.drawPath(can);
    for (int x = 27; x <= 37; x += 10) {
        p.drawLine(QPointF(x, 24), QPointF(x, 50));
    }
}

void drawSidebar(QPainter& p) {
    p.drawRoundedRect(QRectF(6, 12, 52, 40), 6, 6);
    p.drawLine(QPointF(24, 12), QPointF(24, 52));
}

void drawDashedClip(QPainter& p) {
    QPen dashed = p.pen();
    dashed.setStyle(Qt::DashLine);
    p.save();
    p.setPen(dashed);
    p.drawRoundedRect(QRectF(6, 10, 40, 48), 4, 4);
    p.restore();
    p.drawRoundedRect(QRectF(40, 6, 12, 34), 6, 6);
}

void drawInfoBubble(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(6, 6, 52, 40), 10, 10);
    bubble.moveTo(18, 46);
    bubble.lineTo(14, 58);
    bubble.lineTo(30, 46);
    p.drawPath(bubble);
    p.drawLine(QPointF(32, 24), QPointF(32, 38));
    p.drawPoint(QPointF(32, 16));
}

void drawClock(QPainter& p) {
    p.drawEllipse(QRectF(6, 6, 52, 52));
    p.drawLine(QPointF(32, 32), QPointF(32, 16));
    p.drawLine(QPointF(32, 32), QPointF(44, 38));
}

void drawPaperclip(QPainter& p) {
    p.drawRoundedRect(QRectF(20, 6, 20, 52), 10, 10);
    p.drawRoundedRect(QRectF(26, 16, 8, 30), 4, 4);
}

void drawWarning(QPainter& p) {
    p.drawPolygon(QPolygonF({QPointF(32, 6), QPointF(60, 56), QPointF(4, 56)}));
    p.drawLine(QPointF(32, 22), QPointF(32, 40));
    p.drawPoint(QPointF(32, 48));
}

struct Symbol {
    const char* name;
    const char* themeName;
    Drawing fallback;
};

constexpr std::array<Symbol, 10> symbols{{
    {"doc", "text-x-generic", drawDoc},
    {"textformat.abc.dottedunderline", "format-text-underline", drawUnderlinedText},
    {"trash", "user-trash", drawTrash},
    {"sidebar.leading", "sidebar-show", drawSidebar},
    {"rectangle.dashed.and.paperclip", "edit-paste", drawDashedClip},
    {"info.bubble", "dialog-information", drawInfoBubble},
    {"clock", "appointment-soon", drawClock},
    {"doc.richtext", "x-office-document", drawRichDoc},
    {"paperclip", "edit-copy", drawPaperclip},
    {"exclamationmark.triangle", "dialog-warning", drawWarning},
}};

QIcon drawFallback(Drawing drawing, const QColor& ink) {
    QIcon icon;
    for (const int side : {16, 32, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 64.0, side / 64.0);
        painter.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        drawing(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The fallback of `symbol` in the current text colour, drawn once per colour: every detail pane
// shows symbols, and a new clip makes a new pane. One and the same icon also lets its scaled
// pixmaps be cached once instead of once per pane.
QIcon fallback(const Symbol& symbol) {
    const QColor ink = QGuiApplication::instance() != nullptr
                           ? QGuiApplication::palette().color(QPalette::WindowText)
                           : QColor(Qt::black);
    struct Drawn {
        QRgb ink;
        QIcon icon;
    };
    // Icons are made on the GUI thread only. The pixmaps go with the application, not later.
    static std::array<std::optional<Drawn>, symbols.size()> drawn;
    static bool releasedWithTheApplication = false;
    if (!releasedWithTheApplication) {
        releasedWithTheApplication = true;
        qAddPostRoutine([] {
            drawn.fill(std::nullopt);
            releasedWithTheApplication = false;
        });
    }
    std::optional<Drawn>& slot = drawn[size_t(&symbol - symbols.data())];
    if (!slot || slot->ink != ink.rgba()) {
        slot = Drawn{ink.rgba(), drawFallback(symbol.fallback, ink)};
    }
    return slot->icon;
}

}  // namespace

namespace {

// The symbol from the icon theme, else its bundled fallback; another name from the theme alone.
QIcon lookUp(const QString& symbolName) {
    for (const Symbol& symbol : symbols) {
        if (symbolName == QLatin1String(symbol.name)) {
            const QString themeName = QString::fromLatin1(symbol.themeName);
            return QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : fallback(symbol);
        }
    }
    return QIcon::fromTheme(symbolName);
}

}  // namespace

namespace SymbolImage {

QIcon icon(const QString& symbolName) {
    if (symbolName.isEmpty()) {
        return {};
    }
    // Looking a name up in the icon theme tests files on every call, some milliseconds for the
    // icons of one pane: the GUI thread keeps what it found while the theme and the ink stay.
    // The icons go with the application, not later.
    if (qGuiApp == nullptr || QThread::currentThread() != qGuiApp->thread()) {
        return lookUp(symbolName);
    }
    static QHash<QString, QIcon> found;
    static QString foundFor;
    static bool releasedWithTheApplication = false;
    if (!releasedWithTheApplication) {
        releasedWithTheApplication = true;
        qAddPostRoutine([] {
            found.clear();
            foundFor.clear();
            releasedWithTheApplication = false;
        });
    }
    const QString now =
        QIcon::themeName() + u'\n' + QIcon::fallbackThemeName() + u'\n' +
        QIcon::themeSearchPaths().join(u'\n') + u'\n' +
        QGuiApplication::palette().color(QPalette::WindowText).name(QColor::HexArgb);
    if (now != foundFor) {
        found.clear();
        foundFor = now;
    }
    const auto known = found.constFind(symbolName);
    if (known != found.cend()) {
        return *known;
    }
    return *found.insert(symbolName, lookUp(symbolName));
}

}  // namespace SymbolImage
