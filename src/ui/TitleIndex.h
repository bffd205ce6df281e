#pragma once

#include "model/ClipboardItem.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <string_view>

// The clip titles of the history in the form they are searched in. Most titles are composed
// already and are searched in their clips: the index holds nothing for them, not even a handle,
// as it would for every clip of a long history. Only a title whose composed form differs is held
// here, by its clip's id.
//
// Titles are searched composed (CanonicalText), so that a composed search text finds canonically
// equivalent titles. Composing a long title that needs it takes too long for one turn of the
// main thread: such a title is searched as it is, and the caller composes it elsewhere and hands
// the result to replace().
class TitleIndex {
public:
    // A string's UTF-16 code units, as searched.
    static std::u16string_view codeUnits(const QString& text) {
        return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
    }
    // Up to this many code units a title is composed at once.
    static constexpr qsizetype composedAtOnce = 256 * 1024;
    // The form a search text or a short title is searched in.
    static QString searchForm(const QString& text);

    // Each returns true when the clip's title is still to be composed.
    bool add(const ClipboardItem& clip);
    // `clip` replaces `old`, the same clip moved to the end of the history.
    bool moveToEnd(const ClipboardItem& old, const ClipboardItem& clip);
    // The composed form of the clip's title, composed elsewhere.
    void replace(const ClipboardItem& clip, const QString& composed);
    // Empties the index and gives its memory back.
    void clear();

    // Whether the clip's title contains `needle`, code unit for code unit.
    bool contains(const ClipboardItem& clip, std::u16string_view needle) const {
        return codeUnits(at(clip)).find(needle) != std::u16string_view::npos;
    }
    // The clip's title as searched.
    const QString& at(const ClipboardItem& clip) const {
        if (forms_.isEmpty()) {
            return clip.title;
        }
        const auto form = forms_.constFind(clip.id());
        return form == forms_.constEnd() ? clip.title : *form;
    }

private:
    QHash<QUuid, QString> forms_;
};
