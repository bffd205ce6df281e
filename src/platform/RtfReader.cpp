/*
 * Reads RTF by pulling tokens from the tokenizer and keeping a stack of group states, each new
 * group starting as a copy of the one around it, so formatting is inherited and undone at its
 * closing brace. Text bytes collect in pendingBytes_ under one code page. They are decoded when
 * the page changes or any non-text token arrives, then gathered into run_ for as long as the
 * character format and link stay the same. flushRun writes each run either through a cursor into a
 * QTextDocument or onto the plain string text_. A \par only marks a paragraph as pending; the
 * block opens when content follows. Font and colour tables, pictures and HYPERLINK fields are
 * collected on the side and used when runs are formatted. Reaching any bound sets full_, which
 * ends the token loop.
 */
#include "platform/RtfReader.h"

#include "platform/RtfCodePage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <array>
#include <limits>

namespace {

using Kind = RtfTokenizer::Token::Kind;

// Caps on a font name and on a field instruction. appendText keeps each under its cap by taking
// with text.left only the room that is left.
constexpr qsizetype maxNameLength = 256;
constexpr qsizetype maxFieldInstructionLength = 8192;

// Words that begin a destination; only these are honoured after \*.
constexpr std::array<QByteArrayView, 7> knownDestinations{
    "fonttbl", "colortbl", "pict", "field", "fldinst", "fldrslt", "shppict",
};

// Destinations whose content is not shown.
constexpr std::array<QByteArrayView, 33> skippedDestinations{
    "stylesheet",   "info",       "header",    "headerl",   "headerr",
    "headerf",      "footer",     "footerl",   "footerr",   "footerf",
    "footnote",     "annotation", "pn",        "listtable", "listoverridetable",
    "revtbl",       "rsidtbl",    "xmlnstbl",  "themedata", "colorschememapping",
    "latentstyles", "datastore",  "generator", "filetbl",   "private",
    "nonshppict",   "xe",         "tc",        "txe",       "objdata",
    "objclass",     "template",   "userprops",
};

// A linear search of a fixed word list. It is used for the destinations honoured after \* and for
// those that are skipped.
template <size_t N>
bool contains(const std::array<QByteArrayView, N>& words, QByteArrayView word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Whether a bound reached `past` characters ago still takes `c`: the low half of a surrogate pair
// always goes with its high half, and a few combining marks with their letter.
bool continuesCharacter(QChar c, qsizetype past) {
    // A mark 32 or more characters past the bound no longer holds the break off, so a long string
    // of marks cannot stop it. At past = 31 a mark is still taken; at 32 it is not.
    constexpr qsizetype marksPastABound = 32;
    return c.isLowSurrogate() || (c.isMark() && past < marksPastABound);
}

bool isUnderline(QByteArrayView word) {
    // Any word beginning "ul" counts as an underline, such as "ul" or "uldb", except the two
    // excluded; "ulnone" has its own branch first in characterWord.
    return word.startsWith("ul") && word != "ulnone" && word != "ulc";
}

// The target of a HYPERLINK field instruction: `HYPERLINK "url" \o "tip"`, `HYPERLINK \l "mark"`.
QString hyperlinkTarget(const QString& instruction) {
    const QString text = instruction.trimmed();
    constexpr QLatin1String keyword("HYPERLINK");
    // Any other field, such as a page number, gives an empty target, so its result keeps the
    // enclosing link.
    if (!text.startsWith(keyword, Qt::CaseInsensitive)) {
        return {};
    }
    QStringList arguments;
    qsizetype i = keyword.size();
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        if (text[i] == u'"') {
            end = text.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the instruction; i then lands past the end and
            // the scan stops.
            if (end < 0) {
                end = text.size();
            }
            arguments.append(text.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        while (end < text.size() && !text[end].isSpace()) {
            ++end;
        }
        arguments.append(text.mid(i, end - i));
        i = end;
    }
    QString url;
    QString anchor;
    // The first bare argument is the URL. \l takes the next one as the anchor, and any other
    // switch swallows its value. For `HYPERLINK "page" \l "top" \o "tip"` the arguments are page,
    // \l, top, \o, tip, and the result is "page#top".
    for (qsizetype a = 0; a < arguments.size(); ++a) {
        const QString& argument = arguments[a];
        if (argument == QLatin1String("\\l") && a + 1 < arguments.size()) {
            anchor = arguments[++a];
        } else if (argument.startsWith(u'\\')) {
            ++a;  // a switch with its value (\o tip, \t target …)
        } else if (url.isEmpty()) {
            url = argument;
        }
    }
    // With only an anchor, the URL is empty and the result is "#top".
    return anchor.isEmpty() ? url : url + u'#' + anchor;
}

}  // namespace

RtfReader::RtfReader(QByteArrayView rtf, const RichText::DisplayBounds& bounds,
                     std::stop_token stop)
    : tokenizer_(rtf),
      bounds_(bounds),
      stop_(std::move(stop)),
      document_(std::make_unique<QTextDocument>()),
      documentCodePage_(RtfCodePage::ansi) {
    // With undo off the document keeps no record of each insertion.
    document_->setUndoRedoEnabled(false);
    cursor_ = QTextCursor(document_.get());
    // One edit for the whole document: no layout and no change signal per insertion.
    cursor_.beginEditBlock();
    // Room for 64 nested groups up front. The stack may still grow beyond that, up to maxDepth,
    // past which groupStart skips instead.
    stack_.reserve(64);
}

namespace {

// A data bound of N characters reads on to N + 1, so that reaching it means the text is longer.
RichText::DisplayBounds unbroken(const RichText::DataBounds& bounds) {
    // Only the character bound is raised, by one, unless it is already the maximum, where adding
    // one would overflow. With a bound of 10, a ten-character text stays short of full_; an
    // eleventh character sets full_ and readText gives nothing. Paragraphs, runs and word length
    // become unbounded, so a data read never makes a display break.
    constexpr qsizetype unbounded = std::numeric_limits<qsizetype>::max();
    return {bounds.characters < unbounded ? bounds.characters + 1 : unbounded, unbounded, unbounded,
            unbounded};
}

}  // namespace

// No document or cursor is made; textOnly_ sends runs and paragraph ends into text_ instead.
RtfReader::RtfReader(QByteArrayView rtf, const RichText::DataBounds& bounds, std::stop_token stop)
    : tokenizer_(rtf),
      bounds_(unbroken(bounds)),
      stop_(std::move(stop)),
      textOnly_(true),
      documentCodePage_(RtfCodePage::ansi) {
    stack_.reserve(64);
}

RtfReader::~RtfReader() = default;

// Reading ends at the end of input, once a bound has made the reader full, when the outermost
// group closes, or on a stop request. The request is checked once every 4096 tokens, so a stop
// takes effect within that many tokens.
void RtfReader::readTokens() {
    constexpr unsigned stopCheckInterval = 4096;  // tokens
    unsigned tokens = 0;
    for (RtfTokenizer::Token token = tokenizer_.next(); token.kind != Kind::end && !full_;
         token = tokenizer_.next()) {
        handle(token);
        if (stack_.empty() && skipDepth_ == 0) {
            break;  // the document's group is closed; what follows is not part of it
        }
        if (++tokens % stopCheckInterval == 0 && stop_.stop_requested()) {
            // stopped_ makes readText give nothing; read still returns what was read up to here.
            stopped_ = true;
            break;
        }
    }
    // Decodes bytes still waiting when the input ends in the middle of a text run.
    flushBytes();
}

std::optional<QString> RtfReader::readText() {
    readTokens();
    flushRun();
    // A display reader, a stop or a reached bound gives nothing, so a partial text is never
    // returned as the whole.
    if (!textOnly_ || stopped_ || full_) {
        return std::nullopt;
    }
    return std::move(text_);
}

std::unique_ptr<QTextDocument> RtfReader::read() {
    if (textOnly_) {
        // A data reader has no document to return.
        return nullptr;
    }
    readTokens();
    flushRun();
    // A last paragraph not ended by \par still has a default block format. It takes the innermost
    // open group's alignment, or left alignment once every group has closed.
    if (!paragraphPending_) {
        setBlockAlignment(stack_.empty() ? Qt::AlignLeft : top().alignment);
    }
    // Ending the edit block lets the document lay out once. The cursor is released before the
    // document passes to the caller.
    cursor_.endEditBlock();
    cursor_ = QTextCursor();
    if (full_) {
        document_->setProperty(partProperty, true);
    }
    return std::move(document_);
}

void RtfReader::handle(const RtfTokenizer::Token& token) {
    // Inside a skipped group only braces are counted. When a NeXTGraphic group's count returns to
    // zero, attachmentEnded_ marks that the next text token may begin with the attachment's
    // placeholder byte.
    if (skipDepth_ > 0) {
        if (token.kind == Kind::groupStart) {
            ++skipDepth_;
        } else if (token.kind == Kind::groupEnd && --skipDepth_ == 0 && skippingAttachment_) {
            skippingAttachment_ = false;
            attachmentEnded_ = true;
        }
        return;
    }
    // The first opening brace opens the document's group; every token before it is ignored by the
    // check below.
    if (token.kind == Kind::groupStart && stack_.empty()) {
        stack_.emplace_back();
        return;
    }
    if (stack_.empty()) {
        return;
    }

    // \* and the end of an attachment apply only to the very next token, so both flags are cleared
    // on every token.
    const bool wasStar = std::exchange(starPending_, false);
    const bool afterAttachment = std::exchange(attachmentEnded_, false);
    if (token.kind == Kind::text || token.kind == Kind::hexByte) {
        QByteArrayView bytes =
            token.kind == Kind::text ? token.data : QByteArrayView(&token.byte, 1);
        if (afterAttachment && static_cast<unsigned char>(bytes.front()) == 0xAC) {
            bytes = bytes.sliced(1);  // the character that stood for the attachment
        }
        const qsizetype skipped = std::min<qsizetype>(unicodeSkipLeft_, bytes.size());
        unicodeSkipLeft_ -= static_cast<int>(skipped);
        bytes = bytes.sliced(skipped);
        // In a picture, text is hex digits; a \'xx hex byte there is ignored.
        if (top().destination == Destination::picture) {
            if (token.kind == Kind::text) {
                pictureData(bytes);
            }
        } else if (!bytes.isEmpty()) {
            appendBytes(bytes);
        }
        return;
    }

    // Any non-text token closes the pending byte run, so those bytes are decoded under the code
    // page and format they were written in.
    flushBytes();
    switch (token.kind) {
        case Kind::groupStart:
            unicodeSkipLeft_ = 0;
            groupStart();
            return;
        case Kind::groupEnd:
            unicodeSkipLeft_ = 0;
            groupEnd();
            return;
        case Kind::binary:
            // A \bin block counts as one fallback character. Inside a picture it is raw image data
            // and is appended until maxPictureBytes would be passed.
            if (unicodeSkipLeft_ > 0) {
                --unicodeSkipLeft_;
            } else if (top().destination == Destination::picture && !textOnly_) {
                picture_.tooLarge =
                    picture_.tooLarge || picture_.data.size() + token.data.size() > maxPictureBytes;
                if (!picture_.tooLarge) {
                    picture_.data.append(token.data);
                }
            }
            return;
        case Kind::controlSymbol:
            if (unicodeSkipLeft_ > 0) {
                --unicodeSkipLeft_;
                return;
            }
            if (token.symbol == '*') {
                starPending_ = true;
                return;
            }
            controlSymbol(token.symbol);
            return;
        case Kind::controlWord:
            if (unicodeSkipLeft_ > 0 && token.word != "u") {
                --unicodeSkipLeft_;
                return;
            }
            // An unknown word after \* marks an optional destination the reader does not know, so
            // its whole group is dropped.
            if (wasStar && !contains(knownDestinations, token.word)) {
                skipGroup();
                return;
            }
            controlWord(token.word, token.hasParameter, token.parameter);
            return;
        default:
            return;
    }
}

void RtfReader::groupStart() {
    // Past maxDepth a new group is skipped whole rather than pushed, which keeps the stack
    // bounded.
    if (stack_.size() >= maxDepth) {
        skipDepth_ = 1;
        return;
    }
    GroupState inner = top();
    // Instruction text collects only on the group that holds \field (stack_[field]), so a copy in
    // an inner group would be stale.
    inner.fieldInstruction.clear();
    stack_.push_back(std::move(inner));
}

void RtfReader::groupEnd() {
    const GroupState ended = std::move(stack_.back());
    stack_.pop_back();
    switch (ended.destination) {
        case Destination::fontTable:
            // Commits a last font entry that had no closing ';'.
            commitFont();
            break;
        case Destination::picture:
            // Only the outermost \pict group inserts, so groups nested inside a picture do not
            // insert it half read.
            if (stack_.empty() || top().destination != Destination::picture) {
                insertPicture();
            }
            break;
        default:
            break;
    }
}

// Drops the current group and everything in it up to its closing brace.
void RtfReader::skipGroup() {
    stack_.pop_back();
    skipDepth_ = 1;
}

void RtfReader::controlSymbol(char symbol) {
    // Escaped braces and backslash are text, except inside a picture, where they would corrupt the
    // hex data. A backslash before a line end acts as \par.
    switch (symbol) {
        case '\\':
        case '{':
        case '}':
            if (top().destination == Destination::picture) {
                return;
            }
            appendBytes(QByteArrayView(&symbol, 1));
            return;
        case '~':
            appendText(QString(QChar(0x00A0)));
            return;
        case '_':
            appendText(QString(QChar(0x2011)));
            return;
        case '\n':
            endParagraph();
            return;
        default:
            return;  // \- optional hyphen, \: index subentry, \| formula
    }
}

void RtfReader::controlWord(QByteArrayView word, bool hasParameter, int parameter) {
    // The handlers are tried in turn and the first that knows the word takes it. A word none of
    // them knows, and not matched below, is ignored.
    if (destinationWord(word) || documentWord(word, parameter) ||
        characterWord(word, hasParameter, parameter) || paragraphWord(word) || tableWord(word)) {
        return;
    }
    if (word == "u" && hasParameter) {
        const int code = parameter < 0 ? parameter + 65536 : parameter;
        if (code >= 0 && code <= 0xFFFF) {
            appendText(QString(QChar(static_cast<char16_t>(code))));
        }
        unicodeSkipLeft_ = top().unicodeSkip;
        return;
    }
    if (word == "uc") {
        top().unicodeSkip = std::clamp(parameter, 0, 16);
        return;
    }
    static constexpr std::array<std::pair<QByteArrayView, char16_t>, 14> specials{{
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
        {"emspace", 0x2003},
        {"enspace", 0x2002},
        {"qmspace", 0x2005},
        {"zwj", 0x200D},
        {"zwnj", 0x200C},
        {"ltrmark", 0x200E},
        {"rtlmark", 0x200F},
    }};
    for (const auto& [name, character] : specials) {
        if (word == name) {
            appendText(QString(QChar(character)));
            return;
        }
    }
}

bool RtfReader::destinationWord(QByteArrayView word) {
    GroupState& state = top();
    if (word == "fonttbl") {
        state.destination = Destination::fontTable;
    } else if (word == "colortbl") {
        state.destination = Destination::colorTable;
        colors_.clear();
    } else if (word == "pict") {
        state.destination = Destination::picture;
        picture_ = Picture{};
    } else if (word == "field") {
        // Records the stack index of the group holding \field, which inner groups inherit.
        state.field = static_cast<int>(stack_.size()) - 1;
        state.fieldInstruction.clear();
    } else if (word == "fldinst") {
        // A \fldinst outside any field is dropped with its group.
        if (state.field < 0) {
            skipGroup();
        } else {
            state.destination = Destination::fieldInstruction;
        }
    } else if (word == "fldrslt") {
        // The result is shown as text, linked to the target when the field's instruction named a
        // hyperlink.
        state.destination = Destination::text;
        if (state.field >= 0) {
            const QString target = hyperlinkTarget(stack_[state.field].fieldInstruction);
            if (!target.isEmpty()) {
                state.link = target;
            }
        }
    } else if (word == "NeXTGraphic") {
        skipGroup();
        // handle clears this when the skipped group closes and then drops the attachment's
        // placeholder byte.
        skippingAttachment_ = true;
    } else if (contains(skippedDestinations, word)) {
        skipGroup();
    } else {
        return false;
    }
    return true;
}

bool RtfReader::documentWord(QByteArrayView word, int parameter) {
    if (word == "ansicpg") {
        // An \ansicpg is taken only when a decoder name exists for it; otherwise the previous page
        // stays.
        documentCodePage_ =
            RtfCodePage::encodingName(parameter).isEmpty() ? documentCodePage_ : parameter;
    } else if (word == "ansi") {
        documentCodePage_ = RtfCodePage::ansi;
    } else if (word == "mac") {
        documentCodePage_ = 10000;
    } else if (word == "pc") {
        documentCodePage_ = 437;
    } else if (word == "pca") {
        documentCodePage_ = 850;
    } else if (word == "deff") {
        defaultFont_ = parameter;
    } else {
        return false;
    }
    return true;
}

bool RtfReader::characterWord(QByteArrayView word, bool hasParameter, int parameter) {
    GroupState& state = top();
    CharacterState& c = state.character;
    // A word without a parameter, or with one that is not zero, turns the format on: \b and \b1
    // turn bold on, \b0 turns it off.
    const bool on = !hasParameter || parameter != 0;
    if (state.destination == Destination::fontTable) {
        if (word == "f") {
            // In the font table, each \f commits the entry before it and opens the next.
            commitFont();
            fontEntry_ = parameter;
        } else if (word == "fcharset") {
            fontEntryValue_.codePage = RtfCodePage::forCharset(parameter);
        } else if (word == "cpg") {
            fontEntryValue_.codePage =
                RtfCodePage::encodingName(parameter).isEmpty() ? 0 : parameter;
        } else {
            return false;
        }
        return true;
    }
    if (state.destination == Destination::colorTable) {
        // Colour components are clamped to 0–255; commitColor builds the colour at the entry's
        // ';'.
        const int value = std::clamp(parameter, 0, 255);
        if (word == "red") {
            red_ = value;
        } else if (word == "green") {
            green_ = value;
        } else if (word == "blue") {
            blue_ = value;
        } else {
            return false;
        }
        return true;
    }
    if (state.destination == Destination::picture) {
        if (word == "pngblip") {
            picture_.type = PictureType::png;
        } else if (word == "jpegblip") {
            picture_.type = PictureType::jpeg;
        } else if (word.endsWith("blip") || word == "wmetafile" || word == "macpict" ||
                   word == "dibitmap" || word == "wbitmap" || word == "pmmetafile") {
            picture_.type = PictureType::other;
        } else if (word == "picwgoal") {
            // Size goals are in twips and scales in percent. Both are clamped, so insertPicture's
            // arithmetic stays bounded and a scale never reaches zero.
            picture_.widthGoal = std::clamp(parameter, 0, 1'000'000);
        } else if (word == "pichgoal") {
            picture_.heightGoal = std::clamp(parameter, 0, 1'000'000);
        } else if (word == "picscalex") {
            picture_.scaleX = std::clamp(parameter, 1, 1000);
        } else if (word == "picscaley") {
            picture_.scaleY = std::clamp(parameter, 1, 1000);
        } else {
            return false;
        }
        return true;
    }

    if (word == "plain") {
        c = CharacterState{};
    } else if (word == "b") {
        c.bold = on;
    } else if (word == "i") {
        c.italic = on;
    } else if (word == "ulnone") {
        c.underline = false;
    } else if (isUnderline(word)) {
        c.underline = on;
    } else if (word == "strike" || word == "striked") {
        c.strike = on;
    } else if (word == "fs") {
        // Sizes are in half-points. Without a value, or with one that is not positive, the size is
        // 24 (12 pt); otherwise it is capped at 3276. \fs20 gives 10 pt in charFormat.
        c.fontSizeHalfPoints = hasParameter && parameter > 0 ? std::min(parameter, 3276) : 24;
    } else if (word == "f") {
        c.font = parameter;
    } else if (word == "cf") {
        c.foreground = parameter;
    } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
        c.background = parameter;
    } else if (word == "super") {
        c.verticalAlignment = QTextCharFormat::AlignSuperScript;
    } else if (word == "sub") {
        c.verticalAlignment = QTextCharFormat::AlignSubScript;
    } else if (word == "nosupersub") {
        c.verticalAlignment = QTextCharFormat::AlignNormal;
    } else if (word == "up" || word == "dn") {
        c.verticalAlignment = !on            ? QTextCharFormat::AlignNormal
                              : word == "up" ? QTextCharFormat::AlignSuperScript
                                             : QTextCharFormat::AlignSubScript;
    } else {
        return false;
    }
    return true;
}

bool RtfReader::paragraphWord(QByteArrayView word) {
    GroupState& state = top();
    if (word == "pard") {
        // \pard resets only the alignment; the other paragraph properties are not kept.
        state.alignment = Qt::AlignLeft;
    } else if (word == "ql") {
        state.alignment = Qt::AlignLeft;
    } else if (word == "qr") {
        state.alignment = Qt::AlignRight;
    } else if (word == "qc") {
        state.alignment = Qt::AlignHCenter;
    } else if (word == "qj") {
        state.alignment = Qt::AlignJustify;
    } else if (word == "par" || word == "sect" || word == "page") {
        endParagraph();
    } else if (word == "line") {
        // A plain text has no line break apart from the paragraph's.
        appendText(textOnly_ ? QStringLiteral("\n") : QString(QChar::LineSeparator));
    } else if (word == "tab") {
        appendText(QStringLiteral("\t"));
    } else {
        return false;
    }
    return true;
}

// Tables are shown as their text: a tab between cells, a paragraph per row.
bool RtfReader::tableWord(QByteArrayView word) {
    if (word == "cell" || word == "nestcell") {
        appendText(QStringLiteral("\t"));
    } else if (word == "row" || word == "nestrow") {
        endParagraph();
    } else {
        return false;
    }
    return true;
}

void RtfReader::appendBytes(QByteArrayView bytes) {
    const int codePage = currentCodePage();
    if (!pendingBytes_.isEmpty() && codePage != pendingCodePage_) {
        flushBytes();
    }
    pendingCodePage_ = codePage;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // In the font table a ';' ends an entry: the bytes so far are decoded into its name before
        // the entry is committed.
        if (top().destination == Destination::fontTable && b == ';') {
            flushBytes();
            commitFont();
            pendingCodePage_ = codePage;
        } else if (top().destination == Destination::colorTable) {
            if (b == ';') {
                commitColor();
            }
        } else if (b >= 0x20 || b == '\t') {
            pendingBytes_.append(byte);
        }
    }
}

void RtfReader::flushBytes() {
    // With no open group there is nowhere to put the text, so it is dropped.
    if (pendingBytes_.isEmpty() || stack_.empty()) {
        pendingBytes_.clear();
        return;
    }
    // Decoders are cached per code page and stateless, so each flush is decoded on its own.
    QString text = decoder(pendingCodePage_).decode(pendingBytes_);
    pendingBytes_.clear();
    appendText(text);
}

void RtfReader::appendText(const QString& text) {
    if (!pendingBytes_.isEmpty()) {
        flushBytes();
    }
    GroupState& state = top();
    switch (state.destination) {
        case Destination::text: {
            QStringView rest = text;
            while (!rest.isEmpty() && !full_) {
                // Once the current word has reached wordLength, a character that does not continue
                // the one before starts a new paragraph flagged as a display break. endParagraph
                // resets wordLength_, so the loop goes on.
                if (wordLength_ >= bounds_.wordLength &&
                    !continuesCharacter(rest.front(), wordLength_ - bounds_.wordLength)) {
                    displayBreak_ = true;
                    endParagraph();
                    continue;
                }
                beginContent();
                // A change of format or link closes the current run and starts another.
                if (state.character != runCharacter_ || state.link != runLink_) {
                    flushRun();
                    runCharacter_ = state.character;
                    runLink_ = state.link;
                }
                // room is what the character bound still allows.
                const qsizetype room = std::min(rest.size(), bounds_.characters - characters_);
                qsizetype taken = 0;
                while (taken < rest.size()) {
                    const QChar c = rest[taken];
                    // past ≥ 0 means a bound is reached, either the character room or the word
                    // length, and then only a continuing character is taken. With a bound of 10, 8
                    // characters read and the text "abcd", room is 2: "a" and "b" are taken, "c"
                    // stops at past 0, and full_ is set.
                    const qsizetype past = std::max(taken - room, wordLength_ - bounds_.wordLength);
                    if (past >= 0 && !continuesCharacter(c, past)) {
                        break;
                    }
                    ++taken;
                    // A space or tab ends the word; any other character lengthens it.
                    wordLength_ = c == u' ' || c == u'\t' ? 0 : wordLength_ + 1;
                }
                run_.append(rest.first(taken));
                rest = rest.sliced(taken);
                characters_ += taken;
                full_ = full_ || characters_ >= bounds_.characters;
            }
            return;
        }
        case Destination::fieldInstruction:
            if (state.field >= 0) {
                QString& instruction = stack_[state.field].fieldInstruction;
                // The instruction collects on the field's own group, however deep the \fldinst
                // group is.
                instruction.append(text.left(maxFieldInstructionLength - instruction.size()));
            }
            return;
        case Destination::fontTable:
            // Text before any \f in the font table belongs to no entry and is dropped.
            if (fontEntry_ >= 0) {
                fontEntryValue_.name.append(text.left(maxNameLength - fontEntryValue_.name.size()));
            }
            return;
        default:
            return;
    }
}

// Opens the paragraph that a \par left pending, so that a final \par adds no empty paragraph.
void RtfReader::beginContent() {
    if (paragraphPending_) {
        flushRun();
        if (textOnly_) {
            // A pending paragraph becomes a newline only when content follows, so a final \par
            // adds none.
            text_.append(u'\n');
        } else {
            QTextBlockFormat format;
            if (std::exchange(displayBreak_, false)) {
                format.setProperty(RichText::displayBreakProperty, true);
            }
            cursor_.insertBlock(format, QTextCharFormat());
        }
        paragraphPending_ = false;
    }
}

void RtfReader::flushRun() {
    if (run_.isEmpty()) {
        return;
    }
    if (textOnly_) {
        text_.append(run_);
    } else {
        cursor_.insertText(run_, charFormat(runCharacter_, runLink_));
    }
    run_.clear();
    // Each run written counts towards the run bound.
    full_ = full_ || ++runs_ >= bounds_.runs;
}

void RtfReader::endParagraph() {
    // Paragraph words outside shown text, or after a bound is reached, change nothing.
    if (top().destination != Destination::text || full_) {
        return;
    }
    full_ = ++paragraphs_ >= bounds_.paragraphs;
    wordLength_ = 0;
    // With a paragraph already pending, that empty paragraph is opened first, so "\par\par" keeps
    // an empty line.
    if (paragraphPending_) {
        beginContent();  // the paragraph that ends now is empty
    }
    flushRun();
    if (!textOnly_) {
        // The alignment goes to the block being ended, the one the cursor is in.
        setBlockAlignment(top().alignment);
    }
    paragraphPending_ = true;
}

void RtfReader::setBlockAlignment(Qt::Alignment alignment) {
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Setting a new format would drop the display-break mark, so it is carried over.
    if (cursor_.blockFormat().hasProperty(RichText::displayBreakProperty)) {
        format.setProperty(RichText::displayBreakProperty, true);
    }
    cursor_.setBlockFormat(format);
}

void RtfReader::pictureData(QByteArrayView bytes) {
    if (picture_.tooLarge || textOnly_) {
        return;
    }
    // Each pair of hex digits makes one byte. Other characters, such as line ends, are skipped,
    // and a high nibble waits across tokens for its low one.
    for (const char c : bytes) {
        const int value = RtfTokenizer::hexValue(c);
        if (value < 0) {
            continue;
        }
        if (picture_.highNibble < 0) {
            picture_.highNibble = value;
            continue;
        }
        if (picture_.data.size() >= maxPictureBytes) {
            // Past maxPictureBytes the data is dropped and tooLarge ignores the rest of the
            // picture.
            picture_.tooLarge = true;
            picture_.data.clear();
            return;
        }
        picture_.data.append(static_cast<char>(picture_.highNibble * 16 + value));
        picture_.highNibble = -1;
    }
}

void RtfReader::insertPicture() {
    const Picture picture = std::exchange(picture_, Picture{});
    // Only PNG and JPEG pictures are decoded, and only when the data begins with the leading bytes
    // of the declared type.
    if (textOnly_ || picture.tooLarge || picture.data.isEmpty() ||
        (picture.type != PictureType::png && picture.type != PictureType::jpeg)) {
        return;
    }
    const bool signatureMatches = picture.type == PictureType::png
                                      ? picture.data.startsWith("\x89PNG\r\n\x1a\n")
                                      : picture.data.startsWith("\xff\xd8");
    if (!signatureMatches) {
        return;
    }
    // QBuffer needs a modifiable QByteArray, so it reads a copy.
    QByteArray data = picture.data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.type == PictureType::png ? "png" : "jpeg");
    // The size is read from the header before decoding. An image larger than the pixels left of
    // the document's whole budget is never decoded.
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || pixels > imagePixelsLeft_) {
        return;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return;
    }
    imagePixelsLeft_ -= pixels;

    // Each picture gets its own numbered resource name, which the image format refers to.
    const QUrl name(QStringLiteral("rtf-picture:%1").arg(++pictureCount_));
    document_->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    // Goals are in twips (1/1440 inch), shown at 96 pixels an inch.
    const double width = picture.widthGoal > 0 ? picture.widthGoal / 15.0 : image.width();
    const double height = picture.heightGoal > 0 ? picture.heightGoal / 15.0 : image.height();
    format.setWidth(width * picture.scaleX / 100.0);
    format.setHeight(height * picture.scaleY / 100.0);

    // Pending text is written first, so the picture follows it in order.
    flushBytes();
    // A picture outside shown text, such as in a field instruction, is decoded but not placed.
    if (stack_.empty() || top().destination != Destination::text) {
        return;
    }
    beginContent();
    flushRun();
    cursor_.insertImage(format);
}

void RtfReader::commitFont() {
    // Past maxFonts only numbers already present are replaced, so the table stays bounded.
    // fontEntry_ = -1 marks that no entry is open.
    if (fontEntry_ >= 0 && (fonts_.size() < maxFonts || fonts_.contains(fontEntry_))) {
        fontEntryValue_.name = fontEntryValue_.name.trimmed();
        fonts_.insert(fontEntry_, fontEntryValue_);
    }
    fontEntry_ = -1;
    fontEntryValue_ = Font{};
}

void RtfReader::commitColor() {
    // An entry with no component, a bare ";", is the automatic colour: an invalid QColor that
    // charFormat leaves unset. A missing component is 0, so "\red255;" gives (255, 0, 0).
    const bool automatic = red_ < 0 && green_ < 0 && blue_ < 0;
    // Past maxColors an entry is dropped, but its components are still reset for the next.
    if (colors_.size() >= maxColors) {
        red_ = green_ = blue_ = -1;
        return;
    }
    colors_.append(automatic ? QColor()
                             : QColor(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0)));
    red_ = green_ = blue_ = -1;
}

int RtfReader::currentCodePage() const {
    const GroupState& state = stack_.back();
    // In the font table the entry's own code page decodes its name. Elsewhere the group's font, or
    // the \deff font, gives the code page, and the document's page applies when neither names one.
    if (state.destination == Destination::fontTable) {
        return fontEntryValue_.codePage > 0 ? fontEntryValue_.codePage : documentCodePage_;
    }
    const auto font =
        fonts_.constFind(state.character.font >= 0 ? state.character.font : defaultFont_);
    return font != fonts_.cend() && font->codePage > 0 ? font->codePage : documentCodePage_;
}

QStringDecoder& RtfReader::decoder(int codePage) {
    auto found = decoders_.find(codePage);
    if (found == decoders_.end()) {
        QStringDecoder made(RtfCodePage::encodingName(codePage).constData(),
                            QStringConverter::Flag::Stateless);
        // A code page with no known decoder is read as Latin-1, so decoding never fails.
        if (!made.isValid()) {
            made = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
        }
        found = decoders_.emplace(codePage, std::move(made)).first;
    }
    return found->second;
}

QTextCharFormat RtfReader::charFormat(const CharacterState& state, const QString& link) const {
    QTextCharFormat format;
    const auto font = fonts_.constFind(state.font >= 0 ? state.font : defaultFont_);
    if (font != fonts_.cend() && !font->name.isEmpty()) {
        format.setFontFamilies({font->name});
    }
    // Half-points become points: 24 gives 12 pt.
    format.setFontPointSize(state.fontSizeHalfPoints / 2.0);
    if (state.bold) {
        format.setFontWeight(QFont::Bold);
    }
    if (state.italic) {
        format.setFontItalic(true);
    }
    if (state.underline) {
        format.setFontUnderline(true);
    }
    if (state.strike) {
        format.setFontStrikeOut(true);
    }
    // An index past the table, or an automatic colour, gives an invalid colour, and the format
    // keeps its default.
    const auto color = [this](int index) {
        return index >= 0 && index < colors_.size() ? colors_[index] : QColor();
    };
    if (const QColor foreground = color(state.foreground); foreground.isValid()) {
        format.setForeground(foreground);
    }
    if (const QColor background = color(state.background); background.isValid()) {
        format.setBackground(background);
    }
    if (state.verticalAlignment != QTextCharFormat::AlignNormal) {
        format.setVerticalAlignment(state.verticalAlignment);
    }
    if (!link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(link);
    }
    return format;
}
