/*
 * Checks that SymbolImage::icon gives a drawable icon for each symbol name listed, first through
 * the current icon theme and then through its bundled fallback images. An empty name must give a
 * null icon.
 */
#include "platform/SymbolImage.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

// Whether a pixmap has at least one pixel that is not fully transparent.
bool drawsSomething(const QIcon& icon) {
    // A null icon gives an empty image, so the loops do not run and the result is false. Otherwise
    // the scan stops at the first pixel whose alpha is above zero.
    const QImage image = icon.pixmap(32, 32).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

TEST(SymbolImage, EveryNamedSymbolDrawsFromTheThemeOrTheBundledFallback) {
    const char* names[] = {"doc",
                           "textformat.abc.dottedunderline",
                           "trash",
                           "sidebar.leading",
                           "rectangle.dashed.and.paperclip",
                           "info.bubble",
                           "clock",
                           "doc.richtext",
                           "paperclip",
                           "exclamationmark.triangle"};
    for (const char* name : names) {
        const QIcon icon = SymbolImage::icon(name);
        EXPECT_FALSE(icon.isNull()) << name;
        EXPECT_TRUE(drawsSomething(icon)) << name;
    }
    // Without any icon theme the fallbacks differ from one another.
    QIcon::setThemeSearchPaths({});
    // Together with the empty search paths, an unknown theme name leaves no theme to draw from, so
    // the icons below come from the fallback. This changes process-wide QIcon state, so it comes
    // after the themed checks above.
    QIcon::setThemeName("no-such-theme");
    const QImage trash = SymbolImage::icon("trash").pixmap(32, 32).toImage();
    const QImage clock = SymbolImage::icon("clock").pixmap(32, 32).toImage();
    EXPECT_TRUE(drawsSomething(SymbolImage::icon("trash")));
    // Comparing QImages compares their pixel data, so equal images here would mean one shared
    // placeholder for both names.
    EXPECT_NE(trash, clock);
}

TEST(SymbolImage, TheEmptyNameIsAnEmptyImage) {
    EXPECT_TRUE(SymbolImage::icon(QString()).isNull());
    EXPECT_TRUE(SymbolImage::icon("").isNull());
}

}  // namespace
