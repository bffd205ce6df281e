/*
 * Checks that a URL icon asks the shared workspace for the icon of its local file path, scales
 * that icon into its frame without distorting it, and stays hidden from accessibility; it also
 * checks the aspect-fit helper on its own. The fixture's SetUp shares a fake workspace that hands
 * back a 64x32 red pixmap, and its TearDown clears it. Icons are built inside test bodies, after
 * SetUp, so they always meet the fake.
 */
#include "fakes/FakeWorkspace.h"
#include "ui/AspectFit.h"
#include "ui/URLIcon.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPixmap>

namespace {

// Gives every path a wide red icon, twice as wide as it is high.
class WideIconWorkspace : public FakeWorkspace {
public:
    QIcon icon(const QString& path) const override {
        // Records the path so a test can check which path the icon asked for; the field is mutable
        // because this override is const.
        requested = path;
        QPixmap pixmap(64, 32);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    mutable QString requested;
};

class URLIconTest : public testing::Test {
protected:
    void SetUp() override { Workspace::setShared(workspace); }
    void TearDown() override { Workspace::setShared(nullptr); }

    std::shared_ptr<WideIconWorkspace> workspace = std::make_shared<WideIconWorkspace>();
};

TEST_F(URLIconTest, FitsTheIconInItsFrameKeepingTheAspectRatio) {
    URLIcon icon(QUrl::fromLocalFile("/usr/share/applications/Some App.desktop"));
    EXPECT_EQ(workspace->requested, "/usr/share/applications/Some App.desktop");
    // The fake pixmap is 64x32, a 2:1 ratio, so a height of 16 gives a width of 32.
    EXPECT_EQ(icon.sizeForHeight(16), QSize(32, 16));

    struct Case {
        QSize frame;
        QRect drawn;
    };
    // For the 100x100 frame, the icon scales to 100x50 and is centred at (100-50)/2 = 25; for the
    // 100x20 frame, it scales to 40x20 and is centred at (100-40)/2 = 30.
    const Case cases[] = {
        {{100, 100}, {0, 25, 100, 50}},  // taller frame: full width, centred vertically
        {{100, 20}, {30, 0, 40, 20}},    // wider frame: full height, centred horizontally
        {{64, 32}, {0, 0, 64, 32}},
    };
    for (const Case& c : cases) {
        icon.resize(c.frame);
        QImage shown(c.frame, QImage::Format_ARGB32);
        shown.fill(Qt::transparent);
        icon.render(&shown);
        // Everything the icon does not cover stays transparent, so only drawn pixels compare equal
        // to pure red.
        const auto red = [&](int x, int y) { return shown.pixelColor(x, y) == QColor(Qt::red); };
        const QRect d = c.drawn;
        EXPECT_TRUE(red(d.center().x(), d.center().y()))
            << c.frame.width() << "x" << c.frame.height();
        // Probes one pixel in from opposite corners, so the check does not rest on the exact edge
        // pixel.
        EXPECT_TRUE(red(d.left() + 1, d.top() + 1));
        EXPECT_TRUE(red(d.right() - 1, d.bottom() - 1));
        // Looks two pixels outside the drawn area, and only where there is a margin; the exact
        // 64x32 fit has none.
        if (d.top() > 0) {
            EXPECT_FALSE(red(d.center().x(), d.top() - 2)) << "not stretched vertically";
        }
        if (d.left() > 0) {
            EXPECT_FALSE(red(d.left() - 2, d.center().y())) << "not stretched horizontally";
        }
    }
}

TEST_F(URLIconTest, IsHiddenFromAccessibility) {
    URLIcon icon(QUrl::fromLocalFile("/x.desktop"));
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(&icon);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::NoRole);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(accessible->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_FALSE(accessible->state().focusable);
}

TEST(AspectFit, CentresTheLargestFittingRectangle) {
    // A 4:3 shape in a 40x40 square becomes 40x30, moved down by (40-30)/2 = 5 to y 15; a zero
    // width yields an empty rectangle.
    EXPECT_EQ(aspectFitRect({4, 3}, QRect(10, 10, 40, 40)), QRect(10, 15, 40, 30));
    EXPECT_EQ(aspectFitRect({1, 2}, QRect(0, 0, 40, 40)), QRect(10, 0, 20, 40));
    EXPECT_EQ(aspectFitRect({0, 2}, QRect(0, 0, 40, 40)), QRect());
}

}  // namespace
