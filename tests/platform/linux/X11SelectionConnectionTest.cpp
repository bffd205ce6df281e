#include "platform/linux/X11SelectionConnection.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>

namespace {

// Names no one has used before on the test display.
QString freshName(int i) {
    return QStringLiteral("KEEPSNAP_TEST_NAME_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(i);
}

xcb_atom_t internedElsewhere(const QString& name) {
    xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    const QByteArray bytes = name.toUtf8();
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(bytes.size()), bytes.constData()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    xcb_disconnect(c);
    return atom;
}

// Owners may offer new target names at every copy: what the connection remembers of them stays
// bounded, and a name it let go of is still named right.
TEST(X11SelectionConnection, RemembersABoundedNumberOfNamesWhateverOwnersMakeUp) {
    const auto connection = X11SelectionConnection::open();
    ASSERT_NE(connection, nullptr);
    constexpr int names = 5 * X11SelectionConnection::rememberedBound;
    const xcb_atom_t clipboard = connection->atom("CLIPBOARD");

    QList<xcb_atom_t> atoms;
    QStringList expected;
    for (int i = 0; i < names; ++i) {
        expected.append(freshName(i));
        atoms.append(connection->atom(expected.back()));
        ASSERT_NE(atoms.back(), xcb_atom_t(XCB_NONE));
        EXPECT_LE(connection->rememberedNames(), 2 * X11SelectionConnection::rememberedBound);
    }
    // Names asked for by atom, more than it remembers in one list: all of them, in order.
    atoms.append(clipboard);
    expected.append("CLIPBOARD");
    EXPECT_EQ(connection->atomNames(atoms), expected);
    EXPECT_LE(connection->rememberedNames(), 2 * X11SelectionConnection::rememberedBound);

    // Long let go of, and still the server's atoms.
    EXPECT_EQ(connection->atom(freshName(0)), internedElsewhere(freshName(0)));
    EXPECT_EQ(connection->atom("CLIPBOARD"), clipboard);
    EXPECT_EQ(connection->atomNames({atoms[1], atoms[names - 1]}),
              (QStringList{freshName(1), freshName(names - 1)}));
}

}  // namespace
