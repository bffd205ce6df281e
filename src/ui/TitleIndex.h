#pragma once

#include <QString>

#include <string_view>
#include <vector>

// The clip titles of the history, in history order, held in one contiguous buffer: a search
// walks memory in order instead of following a pointer to each title, which is what a search
// over a hundred thousand clips otherwise spends its time on.
class TitleIndex {
public:
    void append(const QString& title);
    // Moves the title at `index` to the end, as the history moves its clip.
    void moveToEnd(size_t index);
    void clear();

    size_t size() const { return spans_.size(); }
    // Whether the title at `index` contains `needle`, code unit for code unit.
    bool contains(size_t index, std::u16string_view needle) const;

private:
    struct Span {
        size_t offset;
        size_t length;
    };

    std::vector<char16_t> text_;
    std::vector<Span> spans_;
};
