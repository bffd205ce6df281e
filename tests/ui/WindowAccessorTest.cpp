/*
 * Checks that a window accessor view reports, through a Binding, the top-level window it sits in
 * whenever that window changes. The binding here is a getter and setter over a local QPointer,
 * with a write counter that shows when the view writes. It also checks the _url literal against
 * runtime parsing and checks that invalid literals abort the program.
 */
#include "ui/URLLiteral.h"
#include "ui/WindowAccessor.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <memory>

namespace {

TEST(WindowAccessor, ReportsTheWindowItMovesInto) {
    QPointer<QWidget> bound;
    int writes = 0;
    const Binding<QPointer<QWidget>> binding([&] { return bound; },
                                             [&](const QPointer<QWidget>& window) {
                                                 bound = window;
                                                 ++writes;
                                             });
    QWidget first;
    QWidget second;
    // The view sits under a container owned by the first window, so its window is known from
    // construction.
    auto* const container = new QWidget(&first);
    auto* const view = new WindowAccessor::WindowAccessorView(binding, container);
    // Built inside a window, the view writes the window straight away.
    EXPECT_EQ(bound, &first);

    view->setParent(&second);
    EXPECT_EQ(bound, &second);

    // Moving an ancestor into another window moves the view with it.
    view->setParent(container);
    EXPECT_EQ(bound, &first);
    // Moving only the container still changes the view's window.
    container->setParent(&second);
    EXPECT_EQ(bound, &second);

    // Reparenting inside the same window is no move.
    const int before = writes;
    auto* const sibling = new QWidget(&second);
    // The sibling lives in the same window, so the binding is not written.
    view->setParent(sibling);
    EXPECT_EQ(writes, before);

    // Taken out of its window: none.
    view->setParent(nullptr);
    EXPECT_EQ(bound, nullptr);
    // The view has no parent now, so it is deleted by hand; the other widgets are owned by their
    // parents.
    delete view;
}

TEST(WindowAccessor, AViewMadeOutsideAnyWindowReportsNothingUntilPlaced) {
    int writes = 0;
    QPointer<QWidget> bound;
    const Binding<QPointer<QWidget>> binding([&] { return bound; },
                                             [&](const QPointer<QWidget>& window) {
                                                 bound = window;
                                                 ++writes;
                                             });
    auto view = std::make_unique<WindowAccessor::WindowAccessorView>(binding);
    // With no window, nothing is written at construction.
    EXPECT_EQ(writes, 0);
    QWidget window;
    window.setLayout(new QVBoxLayout);
    // The layout reparents the released view into the window, which then owns it.
    window.layout()->addWidget(view.release());
    EXPECT_EQ(bound, &window);
    EXPECT_EQ(writes, 1);
}

TEST(URLLiteral, GivesTheSameValueAsParsingTheText) {
    for (const auto& [literal, text] : {
             std::pair{"https://example.com/a?b=c#d"_url, "https://example.com/a?b=c#d"},
             std::pair{"file:///tmp/some%20file.txt"_url, "file:///tmp/some%20file.txt"},
             std::pair{"mailto:someone@example.com"_url, "mailto:someone@example.com"},
         }) {
        EXPECT_EQ(literal, QUrl(text));
        EXPECT_TRUE(literal.isValid());
    }
}

TEST(URLLiteralDeathTest, AnInvalidLiteralStopsTheProgram) {
    // The threadsafe style re-runs the test binary for each death check instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A space in the host makes the text an invalid URL, and so does the empty string; the cast
    // discards the unused value.
    EXPECT_DEATH(static_cast<void>("http://exa mple.com"_url), "Invalid URL literal");
    EXPECT_DEATH(static_cast<void>(""_url), "Invalid URL literal");
}

}  // namespace
