#pragma once

#include <QString>

#include <string_view>
#include <vector>

// The clip titles of the history, in history order. Each entry shares its clip's title buffer
// (QString's implicit sharing), so the index costs one string handle a clip, not a second copy of
// every title; a search walks the handles in order, each title's text once.
class TitleIndex {
public:
    // A string's UTF-16 code units, as searched.
    static std::u16string_view codeUnits(const QString& text) {
        return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
    }

    void append(const QString& title);
    // Removes the title at `index` and adds `title` at the end, as the history moves a clip.
    void moveToEnd(size_t index, const QString& title);
    // Empties the index and gives its memory back.
    void clear();

    size_t size() const { return titles_.size(); }
    // Whether the title at `index` contains `needle`, code unit for code unit.
    bool contains(size_t index, std::u16string_view needle) const {
        return codeUnits(titles_[index]).find(needle) != std::u16string_view::npos;
    }
    // The title at `index`, sharing its clip's buffer.
    const QString& at(size_t index) const { return titles_[index]; }

private:
    std::vector<QString> titles_;
};
