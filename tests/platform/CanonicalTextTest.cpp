/*
 * Checks that CanonicalText::composed gives the canonically composed spelling of each text. It
 * also checks that isTriviallyComposed is true only for the ASCII, composed Latin-1 and empty
 * cases here, and false for the rest, including U+0105 even though it is already composed.
 */
#include "platform/CanonicalText.h"

#include <gtest/gtest.h>

TEST(CanonicalText, ComposesCanonicallyEquivalentSpellingsAlike) {
    // For the out-of-order marks, canonical ordering puts the dot below before the acute. The a
    // and the dot below then compose to U+1EA1, and the acute stays after it.
    const struct {
        const char* name;
        QString text;
        QString composed;
        bool trivially;
    } cases[] = {
        {"ascii", "plain words", "plain words", true},
        {"latin-1, composed", QString::fromUtf8("caf\u00e9"), QString::fromUtf8("caf\u00e9"), true},
        {"combining accent", QString::fromUtf8("cafe\u0301"), QString::fromUtf8("caf\u00e9"),
         false},
        {"marks out of order",
         QString::fromUtf8("a\u0301\u0323"),  // acute, then dot below
         QString::fromUtf8("\u1ea1\u0301"), false},
        {"latin extended, composed", QString::fromUtf8("\u0105"), QString::fromUtf8("\u0105"),
         false},
        {"a mark that composes with nothing", QString::fromUtf8("q\u0301"),
         QString::fromUtf8("q\u0301"), false},
        // Each of these composes to two code units: the result outgrows its source.
        {"longer once composed", QString(100, QChar(0x0958)),
         QString::fromUtf8("\u0915\u093c").repeated(100), false},
        {"a mark far into a long text", QString(5000, u'a') + QString::fromUtf8("e\u0301"),
         QString(5000, u'a') + QString::fromUtf8("\u00e9"), false},
        {"empty", QString(), QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanonicalText::composed(c.text), c.composed);
        EXPECT_EQ(CanonicalText::isTriviallyComposed(c.text), c.trivially);
        // A text that composing leaves unchanged must come back sharing its data rather than as a
        // copy. The empty case is left out of this check.
        if (c.text == c.composed && !c.text.isEmpty()) {
            EXPECT_TRUE(CanonicalText::composed(c.text).isSharedWith(c.text)) << "not copied";
        }
    }
}
