#pragma once

#include "capture/Pasteboard.h"
#include "fakes/FakePlatform.h"
#include "model/ClipboardItem.h"
#include "model/Keys.h"
#include "platform/MemoryPasteboard.h"
#include "ui/ClipboardItemView.h"
#include "ui/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QTest>

#include "support/Eventually.h"

#include <memory>
#include <optional>

// A detail pane over an in-memory clipboard and a fake workspace, driven by the event loop as the
// window drives it.
class ClipboardItemViewFixture : public ::testing::Test {
protected:
    static constexpr int tickInterval = 20;

    void SetUp() override {
        SystemPasteboard::setGeneral(pasteboard);
        Keys::watching().set(true);
    }
    void TearDown() override {
        pane.reset();
        SystemPasteboard::setGeneral(nullptr);
    }

    // A clip read by the clip builder from one pasteboard item.
    static ClipboardItem clip(const MemoryPasteboard::ItemContents& contents,
                              const std::optional<SystemPasteboard::ContentsInfo>& info = {}) {
        MemoryPasteboard source;
        source.write({contents});
        return ClipboardItem(Pasteboard::Item(source.items().front()), info);
    }
    static ClipboardItem textClip(const std::optional<QString>& text,
                                  const std::optional<QString>& rtf) {
        MemoryPasteboard::ItemContents contents;
        if (text) {
            contents.append({"public.utf8-plain-text", text});
        }
        if (rtf) {
            contents.append({"public.rtf", rtf});
        }
        if (contents.isEmpty()) {
            contents.append({"public.png", std::nullopt});  // a copy of an image alone
        }
        return clip(contents);
    }

    // A clip's kind and text forms, and the state of the "Rich Text" toggle.
    struct ClipForms {
        const char* name;
        ClipboardItemType type;
        std::optional<QString> text;
        std::optional<QString> rtf;
        bool showRtf;
    };
    // The pane of a clip of these forms, with the toggle set.
    ClipboardItemView& makePane(const ClipForms& forms, MoveToTop moveToTop = {}) {
        ClipboardItem item = textClip(forms.text, forms.rtf);
        item.itemType = forms.type;
        ClipboardItemView& view = makePane(std::move(item), std::move(moveToTop));
        view.setShowRtf(forms.showRtf);
        settle();
        return view;
    }

    // The pane, shown, with a fast timer unless told otherwise.
    ClipboardItemView& makePane(ClipboardItem item, MoveToTop moveToTop = {},
                                int interval = tickInterval) {
        auto timer = ClipboardItemView::makeTimer();
        timer->setInterval(interval);
        pane = std::make_unique<ClipboardItemView>(std::move(timer), Keys::watching(),
                                                   std::move(item), std::move(moveToTop));
        pane->resize(700, 500);
        pane->show();
        settle();
        return *pane;
    }

    // Lets pending evaluations run, and the rich text be read.
    void settle() {
        QTest::qWait(0);
        if (pane) {
            EXPECT_TRUE(eventually(
                [&] { return pane->shownContent() != ClipboardItemView::Content::loading; }));
        }
    }

    FakePlatform platform;
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    std::unique_ptr<ClipboardItemView> pane;
};

inline constexpr char sampleRtf[] =
    "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 Hello {\\b bold} world}";
