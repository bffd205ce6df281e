/*
 * Tests the Linux window server's window list against live X clients. Each test starts helper
 * processes with chosen titles, classes, types, states, positions and pid properties. It waits
 * with QTest::qWaitFor until the list reflects what the window manager did, then checks each
 * window's record. recordOf and positionOf find a window by its number in a list, boundsOf turns a
 * record's bounds map into a rectangle, and frameOf asks the X server directly for the frame so
 * the list can be compared with it. Every test first calls TestDesktop::instance() so the
 * environment points at the test desktop before a server is made.
 */
#include "LocaleEnvironment.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11WindowServer.h"
#include "support/WindowHelperProcess.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QRectF>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Layer expected for windows of type desktop, compared as is.
constexpr qlonglong desktopLayer = -2147483623;

// Takes the list as optional so a failed listing simply yields no record; returns the first entry
// whose number, read as unsigned, matches.
std::optional<QVariantMap> recordOf(const std::optional<QVariantList>& list, quint32 window) {
    if (list) {
        for (const QVariant& entry : *list) {
            const QVariantMap record = entry.toMap();
            if (record.value(WindowListKey::number).toUInt() == window) {
                return record;
            }
        }
    }
    return std::nullopt;
}

// Index of the first matching entry, or -1 when absent, so an absent window is never placed after
// another in the ordering check below.
qsizetype positionOf(const QVariantList& list, quint32 window) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].toMap().value(WindowListKey::number).toUInt() == window) {
            return i;
        }
    }
    return -1;
}

// Missing keys read as 0, so a record without bounds gives an empty rectangle at the origin.
QRectF boundsOf(const QVariantMap& record) {
    const QVariantMap bounds = record.value(WindowListKey::bounds).toMap();
    return QRectF(bounds.value("X").toDouble(), bounds.value("Y").toDouble(),
                  bounds.value("Width").toDouble(), bounds.value("Height").toDouble());
}

// The root's child that holds `window`, and its outer rectangle, as the test's own connection
// sees them.
QRectF frameOf(quint32 window) {
    // A fresh connection for each call, closed by the unique_ptr on every return path.
    xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(c, &xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t frame = window;
    // Climbs parents until the parent is the root: a framed client stops at its frame, e.g.
    // client, frame, root gives the frame, and an unframed window stops at itself.
    for (;;) {
        xcb_query_tree_reply_t* const tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr);
        // A failed query, for example on a destroyed window, gives an empty rectangle.
        if (tree == nullptr) {
            return {};
        }
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root) {
            break;
        }
        frame = parent;
    }
    xcb_get_geometry_reply_t* const geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
    if (geometry == nullptr) {
        return {};
    }
    // X geometry leaves out the border, so twice its width is added to each size, e.g. a 200x100
    // window with border 1 gives 202x102.
    const QRectF rect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return rect;
}

// Lets tests hold helpers in unique_ptrs, alone or in a vector.
std::unique_ptr<WindowHelperProcess> helper(const QStringList& arguments) {
    return std::make_unique<WindowHelperProcess>(arguments);
}

}  // namespace

TEST(WindowServer, RecordOfAFramedWindow) {
    TestDesktop::instance();
    const auto server = LinuxPlatform::makeWindowServer();
    const auto alpha = helper(
        {"--title", "Alpha ✓", "--class", "keepsnap-alpha,KeepsnapAlpha", "--size", "220x160"});
    ASSERT_TRUE(alpha->ready());

    // The window manager frames the window and sets its extents after the helper sees it mapped.
    std::optional<QVariantMap> record;
    // Polls because the bounds equal the frame only after the window has been framed; on timeout
    // the streamed width shows how far off it was, or -1 without a record.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        record = recordOf(server->windowList(WindowServer::optionOnScreenOnly, 0), alpha->window());
        return record && boundsOf(*record) == frameOf(alpha->window());
    })) << (record ? boundsOf(*record).width() : -1.0);

    EXPECT_EQ(record->value(WindowListKey::number).typeId(), QMetaType::UInt);
    EXPECT_EQ(record->value(WindowListKey::name).toString(), "Alpha ✓");
    EXPECT_EQ(record->value(WindowListKey::ownerPID).typeId(), QMetaType::LongLong);
    EXPECT_EQ(record->value(WindowListKey::ownerPID).toLongLong(), alpha->pid());
    EXPECT_EQ(record->value(WindowListKey::ownerName).toString(), "KeepsnapAlpha")
        << "no desktop entry: the class of WM_CLASS";
    EXPECT_EQ(record->value(WindowListKey::layer), QVariant(qlonglong(0)));
    EXPECT_EQ(record->value(WindowListKey::alpha), QVariant(1.0)) << "no opacity set: opaque";
    EXPECT_EQ(record->value(WindowListKey::sharingState), QVariant(uint(1)));
    EXPECT_EQ(record->value(WindowListKey::isOnScreen), QVariant(qlonglong(1)));
    // memoryUsage must be absent from the record, not present as zero.
    EXPECT_FALSE(record->contains(WindowListKey::memoryUsage));

    const QRectF bounds = boundsOf(*record);
    EXPECT_GE(bounds.width(), 220);
    EXPECT_GT(bounds.height(), 160) << "openbox's title bar is part of the frame";
    EXPECT_EQ(record->value(WindowListKey::bounds).toMap().value("X").typeId(), QMetaType::Double);
}

TEST(WindowServer, AlphaIsTheFramesOpacityElseTheClients) {
    TestDesktop::instance();
    const auto server = LinuxPlatform::makeWindowServer();
    // The framed helper sets different client and frame opacities so the record shows which one is
    // reported; the override-redirect one has no frame, so its own 0.75 counts.
    const auto framed = helper({"--opacity", "0.5", "--frame-opacity", "0.25"});
    const auto unframed = helper({"--opacity", "0.75", "--override-redirect"});
    ASSERT_TRUE(framed->ready() && unframed->ready());
    const auto alphaOf = [&](quint32 window) {
        const auto record = recordOf(server->windowList(0, 0), window);
        return record ? record->value(WindowListKey::alpha).toDouble() : -1.0;
    };
    // Waits on the framed window only, as its frame opacity needs the frame; the unframed one is
    // read once afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(alphaOf(framed->window()) - 0.25) < 1e-6; }))
        << alphaOf(framed->window());
    EXPECT_NEAR(alphaOf(unframed->window()), 0.75, 1e-6);
}

TEST(WindowServer, LayersFollowWindowTypesAndStatesAndDesktopWindowsCanBeLeftOut) {
    TestDesktop::instance();
    const auto server = LinuxPlatform::makeWindowServer();
    // Helpers are started in this order, so helpers[i] matches cases[i]; the desktop case must
    // stay last, as the checks after the wait take it from the back.
    const struct {
        QStringList arguments;
        qlonglong layer;
    } cases[] = {
        {{"--type", "normal"}, 0},
        {{"--type", "dialog"}, 0},
        {{"--type", "utility"}, 0},
        {{"--type", "splash"}, 0},
        {{"--state", "above"}, 3},
        {{"--state", "below"}, -20},
        {{"--type", "dock"}, 20},
        {{"--type", "notification"}, 25},
        {{"--type", "popup_menu", "--override-redirect"}, 101},
        {{"--type", "dropdown_menu", "--override-redirect"}, 101},
        {{"--type", "combo", "--override-redirect"}, 101},
        {{"--type", "tooltip", "--override-redirect"}, 102},
        {{"--type", "desktop"}, desktopLayer},
    };
    std::vector<std::unique_ptr<WindowHelperProcess>> helpers;
    for (const auto& test : cases) {
        helpers.push_back(helper(test.arguments + QStringList{"--position", "100,100"}));
        ASSERT_TRUE(helpers.back()->ready()) << test.arguments.join(' ').toStdString();
    }
    // True only when every helper has a record with its expected layer, so one late window keeps
    // the wait going.
    const auto layersAsExpected = [&](quint32 options) {
        const std::optional<QVariantList> list = server->windowList(options, 0);
        for (size_t i = 0; i < helpers.size(); ++i) {
            const auto record = recordOf(list, helpers[i]->window());
            if (!record || record->value(WindowListKey::layer).toLongLong() != cases[i].layer) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return layersAsExpected(0); }));
    // Checked again one by one so that a failure names the case whose layer differs.
    for (size_t i = 0; i < helpers.size(); ++i) {
        const auto record = recordOf(server->windowList(0, 0), helpers[i]->window());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->value(WindowListKey::layer).toLongLong(), cases[i].layer)
            << cases[i].arguments.join(' ').toStdString();
    }

    const quint32 desktop = helpers.back()->window();
    const auto withoutDesktop = server->windowList(WindowServer::optionExcludeDesktopElements, 0);
    EXPECT_FALSE(recordOf(withoutDesktop, desktop));
    EXPECT_TRUE(recordOf(withoutDesktop, helpers.front()->window()));
    // 17 is passed as a raw options mask; the desktop window must be left out of that list as
    // well.
    EXPECT_FALSE(recordOf(server->windowList(17, 0), desktop));
}

TEST(WindowServer, WindowsAreListedFrontToBack) {
    TestDesktop::instance();
    const auto server = LinuxPlatform::makeWindowServer();
    const auto a = helper({"--title", "A"});
    const auto b = helper({"--title", "B"});
    const auto c = helper({"--title", "C"});
    ASSERT_TRUE(a->ready() && b->ready() && c->ready());
    // Positions must rise strictly along expected, with other windows allowed between; a missing
    // window gives -1, which is never above the previous value, so the check fails.
    const auto inOrder = [&](std::initializer_list<quint32> expected) {
        const std::optional<QVariantList> list = server->windowList(0, 0);
        qsizetype previous = -1;
        for (const quint32 window : expected) {
            const qsizetype position = list ? positionOf(*list, window) : -1;
            if (position <= previous) {
                return false;
            }
            previous = position;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return inOrder({c->window(), b->window(), a->window()});
    })) << "the newest window is in front";
    // After raising a window, the expected order puts it in front and keeps the other two in their
    // previous order.
    EXPECT_TRUE(a->activateUntil([&] { return inOrder({a->window(), c->window(), b->window()}); }));
    EXPECT_TRUE(b->activateUntil([&] { return inOrder({b->window(), a->window(), c->window()}); }));
}

TEST(WindowServer, HiddenAndOffScreenWindowsAreOnlyInTheFullList) {
    TestDesktop::instance();
    const auto server = LinuxPlatform::makeWindowServer();
    // One helper per case: a managed window set hidden, an unmanaged one only marked hidden, one
    // placed off every screen, a small tooltip, and one declaring frame extents.
    const auto hidden = helper({"--state", "hidden"});
    // Viewable, as no window manager handles it, yet marked hidden.
    const auto marked = helper({"--state", "hidden", "--override-redirect"});
    const auto outside = helper({"--override-redirect", "--position", "3000,3000"});
    const auto tooltip = helper(
        {"--override-redirect", "--type", "tooltip", "--position", "100,120", "--size", "80x20"});
    const auto extended = helper({"--override-redirect", "--position", "100,120", "--size", "80x20",
                                  "--frame-extents", "1,2,3,4"});
    ASSERT_TRUE(hidden->ready() && marked->ready() && outside->ready() && tooltip->ready() &&
                extended->ready());

    const auto onScreen = [&](quint32 window) {
        const auto record = recordOf(server->windowList(0, 0), window);
        return record ? record->value(WindowListKey::isOnScreen).toLongLong() : -1;
    };
    // Waits on the first helper only; the rest are read once after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(hidden->window()) == 0; }));
    EXPECT_EQ(onScreen(marked->window()), 0);
    EXPECT_EQ(onScreen(outside->window()), 0) << "meets no screen";
    EXPECT_EQ(onScreen(tooltip->window()), 1);

    const auto visible = server->windowList(WindowServer::optionOnScreenOnly, 0);
    EXPECT_FALSE(recordOf(visible, hidden->window()));
    EXPECT_FALSE(recordOf(visible, outside->window()));
    const auto record = recordOf(visible, tooltip->window());
    ASSERT_TRUE(record) << "override-redirect windows are kept as they are";
    EXPECT_EQ(boundsOf(*record), QRectF(100, 120, 80, 20));
    const auto grown = recordOf(visible, extended->window());
    ASSERT_TRUE(grown);
    // Extents 1,2,3,4 are left, right, top, bottom: 100,120 80x20 becomes x 100-1=99, y 120-3=117,
    // width 80+1+2=83, height 20+3+4=27.
    EXPECT_EQ(boundsOf(*grown), QRectF(99, 117, 83, 27)) << "grown by its frame extents";
}

TEST(WindowServer, OwnersComeFromTheResourceExtensionElseFromPidsOfThisHost) {
    TestDesktop::instance();
    const auto withResources = LinuxPlatform::makeWindowServer();
    // A second server built with Settings{false}; the checks below expect its owners to come only
    // from the windows' own pid claims.
    const auto pidsOnly = std::make_shared<X11WindowServer>(X11WindowServer::Settings{false});
    // Three helpers: one that sets no pid, one that claims 4242, and one that claims 4243 under
    // another machine name.
    const auto unnamed = helper({"--no-pid"});
    const auto claimed = helper({"--pid", "4242"});
    const auto remote = helper({"--pid", "4243", "--machine", "elsewhere.invalid"});
    ASSERT_TRUE(unnamed->ready() && claimed->ready() && remote->ready());

    const auto owner = [](const std::shared_ptr<WindowServer>& server, quint32 window) {
        const auto record = recordOf(server->windowList(0, 0), window);
        return record ? record->value(WindowListKey::ownerPID).toLongLong() : -1;
    };
    // Waits for the first window to be listed; the other windows are read once afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner(withResources, unnamed->window()) != -1; }));
    EXPECT_EQ(owner(withResources, unnamed->window()), unnamed->pid());
    EXPECT_EQ(owner(withResources, claimed->window()), claimed->pid())
        << "the X server knows the real owner better than the window's claim";
    EXPECT_EQ(owner(withResources, remote->window()), remote->pid());

    EXPECT_EQ(owner(pidsOnly, unnamed->window()), -1) << "no owner: the window is left out";
    EXPECT_EQ(owner(pidsOnly, claimed->window()), 4242);
    EXPECT_EQ(owner(pidsOnly, remote->window()), -1) << "a pid of another host names nothing here";
}

TEST(WindowServer, OwnerNamesComeFromTheApplicationsDesktopEntry) {
    TestDesktop::instance();
    LocaleEnvironment locale;
    // Empty LANGUAGE and LANG=C, so the plain, unlocalized Name is expected.
    locale.set("", "C");
    const auto server = LinuxPlatform::makeWindowServer();
    // This class matches the StartupWMClass of a TestDesktop entry, so its owner name comes from
    // that entry; the other class matches none and the class itself is expected.
    const auto known = helper({"--class", "keepsnap-helper-test,KeepsnapHelperTest"});
    const auto other = helper({"--class", "keepsnap-other,KeepsnapOther"});
    ASSERT_TRUE(known->ready() && other->ready());
    const auto ownerName = [&](quint32 window) {
        const auto record = recordOf(server->windowList(0, 0), window);
        return record ? record->value(WindowListKey::ownerName).toString() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return ownerName(known->window()) == "Keepsnap Helper Test";
    })) << ownerName(known->window()).toStdString();
    EXPECT_EQ(ownerName(other->window()), "KeepsnapOther");
}
