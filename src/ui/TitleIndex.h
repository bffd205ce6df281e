#pragma once

#include <QString>

#include <string_view>
#include <vector>

// The clip titles of the history, in history order, in the form they are searched in. A title
// that is composed already shares its clip's buffer (QString's implicit sharing), so the index
// costs one string handle a clip, not a second copy of every title.
//
// Titles are held composed (CanonicalText), so that a composed search text finds canonically
// equivalent titles. Composing a long title that needs it takes too long for one turn of the
// main thread: such a title is held as it is, and the caller composes it elsewhere and hands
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

    // Each returns true when the title added is still to be composed.
    bool append(const QString& title);
    // Removes the title at `index` and adds `title` at the end, as the history moves a clip.
    bool moveToEnd(size_t index, const QString& title);
    // The composed form of the title at `index`, composed elsewhere.
    void replace(size_t index, const QString& composed);
    // Empties the index and gives its memory back.
    void clear();

    size_t size() const { return titles_.size(); }
    // Whether the title at `index` contains `needle`, code unit for code unit.
    bool contains(size_t index, std::u16string_view needle) const {
        return codeUnits(titles_[index]).find(needle) != std::u16string_view::npos;
    }
    // The title at `index` as searched.
    const QString& at(size_t index) const { return titles_[index]; }

private:
    std::vector<QString> titles_;
};
