#pragma once

#include <QString>

#include <vector>

// The part of a text one text view lays out, whatever the text's shape: at most `maxCharacters`
// characters in at most `maxLines` lines, and no run of characters without a space or tab longer
// than `maxWordLength` (its line is broken there, since wrapping a long line without spaces takes
// time that grows with its square). Cuts and breaks fall between characters as the reader sees
// them (grapheme clusters), never between a letter and its marks.
// Positions in the shown text map back to the text, so a selection is copied from the text itself,
// and a selection that runs to the end of what is shown runs to the end of the text.
class ShownText {
public:
    static constexpr qsizetype maxCharacters = 64 * 1024;
    static constexpr qsizetype maxLines = 2000;
    static constexpr qsizetype maxWordLength = 1024;

    ShownText() = default;
    explicit ShownText(const QString& text);

    // What the view shows; a line break stands for "\r\n" and "\r" as it does in a text document.
    const QString& text() const { return shown_; }
    // Whether `text()` is the whole text, with nothing cut or broken.
    bool isWhole() const { return whole_; }
    // How many characters of the text `text()` shows, from its start, and of how many: the
    // same when nothing is cut off (breaks of our own may still be shown).
    qsizetype shownLength() const { return shownLength_; }
    qsizetype length() const { return sourceLength_; }
    // The position in the text of a position in `text()`; the end of the shown text is the end of
    // the text.
    qsizetype sourcePosition(qsizetype shownPosition) const;

private:
    struct Anchor {
        qsizetype shown;
        qsizetype source;
    };

    QString shown_;
    std::vector<Anchor> anchors_{{0, 0}};  // where shown and source positions stop moving together
    qsizetype sourceLength_ = 0;
    qsizetype shownLength_ = 0;
    bool whole_ = true;
};
