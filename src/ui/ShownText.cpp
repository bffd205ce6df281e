#include "ui/ShownText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace {

// Characters after the part shown that the grapheme finder looks at, so that the last character
// shown is known to end there.
constexpr qsizetype graphemeLookahead = 64;

}  // namespace

ShownText::ShownText(const QString& text) : sourceLength_(text.size()) {
    qsizetype end = std::min(text.size(), maxCharacters);
    // Made when a cut or a break needs it, over the part shown and a little after it only: its
    // cost grows with the text it is given.
    std::optional<QTextBoundaryFinder> graphemes;
    const auto atGraphemeBoundary = [&](qsizetype position) {
        if (!graphemes) {
            graphemes.emplace(QTextBoundaryFinder::Grapheme, text.constData(),
                              std::min(text.size(), end + graphemeLookahead));
        }
        graphemes->setPosition(position);
        return graphemes->isAtBoundary();
    };
    // A character (a letter with its marks, a pair of surrogates) is shown whole or not at all.
    if (end < text.size()) {
        while (end > 0 && !atGraphemeBoundary(end)) {
            --end;
        }
    }
    shown_.reserve(end + end / maxWordLength + 1);
    qsizetype lines = 1;
    qsizetype wordLength = 0;
    qsizetype i = 0;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            if (lines == maxLines) {
                break;
            }
            ++lines;
            wordLength = 0;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                shown_.append(u'\n');
                ++i;
                anchors_.push_back({shown_.size(), i + 1});
                continue;
            }
        } else if (c == u' ' || c == u'\t') {
            wordLength = 0;
        } else if (++wordLength > maxWordLength && !c.isLowSurrogate() &&
                   // Between characters; a "character" of marks without end is broken anyway.
                   (wordLength > 2 * maxWordLength || atGraphemeBoundary(i))) {
            if (lines == maxLines) {
                break;
            }
            shown_.append(u'\n');  // a break of our own, standing for nothing in the text
            anchors_.push_back({shown_.size(), i});
            ++lines;
            wordLength = 1;
        }
        shown_.append(c);
    }
    shownLength_ = i;
    whole_ = i == text.size() && anchors_.size() == 1;
}

qsizetype ShownText::sourcePosition(qsizetype shownPosition) const {
    if (shownPosition >= shown_.size()) {
        return sourceLength_;
    }
    const auto after = std::upper_bound(
        anchors_.begin(), anchors_.end(), shownPosition,
        [](qsizetype position, const Anchor& anchor) { return position < anchor.shown; });
    const Anchor& anchor = *std::prev(after);
    return anchor.source + (shownPosition - anchor.shown);
}
