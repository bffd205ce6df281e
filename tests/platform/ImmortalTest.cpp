/*
 * Checks that Immortal<T> holds a T built from its constructor arguments, gives access to it
 * through -> and *, and never runs T's destructor. As a result, a static Immortal adds no
 * destructor to run at exit.
 */
#include "platform/Immortal.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <type_traits>

namespace {

// Records each destruction in an int the caller owns, so the test can see whether Immortal ever
// ran the destructor.
struct Counted {
    explicit Counted(int value, int& destroyed) : value(value), destroyed(destroyed) {}
    ~Counted() { ++destroyed; }
    int value;
    int& destroyed;
};

}  // namespace

// A static Immortal registers no destructor with exit(): threads still running while the process
// ends can read it.
static_assert(std::is_trivially_destructible_v<Immortal<QSet<QString>>>);
// This holds even though Counted's own destructor is not trivial.
static_assert(std::is_trivially_destructible_v<Immortal<Counted>>);

TEST(Immortal, HoldsTheValueItWasMadeWithAndNeverDestroysIt) {
    int destroyed = 0;
    {
        Immortal<Counted> counted(42, destroyed);
        EXPECT_EQ(counted->value, 42);
        counted->value = 7;
        EXPECT_EQ((*counted).value, 7);
    }
    EXPECT_EQ(destroyed, 0);

    static const Immortal<QSet<QString>> names(
        QSet<QString>{QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_TRUE(names->contains(QStringLiteral("b")));
    EXPECT_FALSE(names->contains(QStringLiteral("c")));
}
