/*
 * Sets up a shown ContentView over a MemoryPasteboard installed as the general pasteboard, with
 * recording on. It also gives tests helpers that read back the sidebar list and the history.
 * Copies go through the pasteboard as another application's would, and each copy helper waits for
 * the view's observer to publish the change before returning, so assertions see the state after
 * the poll. The view is made only by makeView, so a test can pass its own detail-pane factory;
 * TearDown destroys the view before the general pasteboard is unset.
 */
#pragma once

#include "model/Keys.h"
#include "platform/MemoryPasteboard.h"
#include "ui/ClipListModel.h"
#include "ui/ContentView.h"
#include "ui/QStringPrinter.h"
#include "ui/SidebarView.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

// A window over an in-memory clipboard, driven by the event loop as the application drives it.
class ContentViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SystemPasteboard::setGeneral(pasteboard);
        Keys::watching().set(true);
    }
    void TearDown() override {
        // The view goes first, while the general pasteboard is still the in-memory one it was
        // built over.
        view.reset();
        SystemPasteboard::setGeneral(nullptr);
    }

    ContentView& makeView(DetailPaneFactory detailPane = {}) {
        view = std::make_unique<ContentView>(nullptr, std::move(detailPane));
        view->resize(900, 600);
        view->show();
        settle();
        return *view;
    }

    // Lets pending evaluations run.
    static void settle() { QTest::qWait(20); }

    // Another application's copy: waits for the observer's next poll to see it.
    void copy(const QString& text) { copyItems({{{"public.utf8-plain-text", text}}}); }
    void copyItems(const QList<MemoryPasteboard::ItemContents>& items) {
        // The snapshot is taken before writing; without it the wait could not tell the observer's
        // next publication from the one it has already made.
        const auto before = view->pasteboardObservable().info();
        pasteboard->write(items);
        waitForPoll(before);
    }
    // Waits until the observer has published the pasteboard's latest change.
    void waitForPoll(const std::optional<SystemPasteboard::ContentsInfo>& before) {
        EXPECT_TRUE(eventually([&] { return view->pasteboardObservable().info() != before; }))
            << "the observer never published the change";
        settle();
    }

    QStringList rows() const {
        QStringList titles;
        const auto& model = *view->sidebar().list().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            titles.append(model.index(row, 0).data().toString());
        }
        return titles;
    }
    QList<int> badges() const {
        QList<int> numbers;
        const auto& model = *view->sidebar().list().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            numbers.append(model.index(row, 0).data(ClipListModel::BadgeRole).toInt());
        }
        return numbers;
    }
    // The rows selected in the list.
    QList<int> selectedRows() const {
        QList<int> selected;
        for (const QModelIndex& index : view->sidebar().list().selectionModel()->selectedRows()) {
            selected.append(index.row());
        }
        return selected;
    }
    const ClipboardItem& clipTitled(const QString& title) const {
        for (const auto& clip : view->clipboard()) {
            if (clip.title == title) {
                return clip;
            }
        }
        // Returns the first clip in history order with that title; a title that no clip has fails
        // the test through the exception.
        throw std::runtime_error("no clip titled " + title.toStdString());
    }

    // Created afresh for each test and installed as the general pasteboard by SetUp.
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    std::unique_ptr<ContentView> view;
};
