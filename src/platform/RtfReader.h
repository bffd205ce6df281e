#pragma once

#include "platform/RichText.h"
#include "platform/RtfTokenizer.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>

#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QTextDocument;

// Reads one RTF document into a QTextDocument in a single pass. Groups live on an explicit,
// bounded stack; groups nested deeper than the bound are skipped whole, as are the destinations it
// does not show (style sheets, headers, unknown \* groups). Memory grows with the input up to the
// bounds given, and is bounded per picture and for all pictures together; the font and colour
// tables keep their first entries only.
class RtfReader {
public:
    static constexpr int maxDepth = 512;
    static constexpr qsizetype maxPictureBytes = 16 * 1024 * 1024;  // encoded, per picture
    static constexpr qint64 maxImagePixels = 64LL * 1024 * 1024;    // decoded, whole document
    static constexpr qsizetype maxFonts = 4096;
    static constexpr qsizetype maxColors = 4096;
    // Set on a document that a bound cut short.
    static constexpr const char* partProperty = "keepsnapPart";

    explicit RtfReader(QByteArrayView rtf, const RichText::DisplayBounds& bounds = {},
                       std::stop_token stop = {});
    // Reads the text alone, for data: no document, no pictures, no bound but `bounds`.
    RtfReader(QByteArrayView rtf, const RichText::DataBounds& bounds, std::stop_token stop = {});
    ~RtfReader();

    // The document read so far when the input ends, even if groups were left open.
    std::unique_ptr<QTextDocument> read();
    // The whole text, when made for data; nothing when a bound or the stop came first.
    std::optional<QString> readText();

private:
    enum class Destination { text, fontTable, colorTable, picture, fieldInstruction };
    enum class PictureType { none, png, jpeg, other };

    struct CharacterState {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        int fontSizeHalfPoints = 24;
        int font = -1;        // -1: the document's default font
        int foreground = -1;  // colour-table indices; -1 and automatic entries give no colour
        int background = -1;
        QTextCharFormat::VerticalAlignment verticalAlignment = QTextCharFormat::AlignNormal;
        bool operator==(const CharacterState&) const = default;
    };

    struct GroupState {
        Destination destination = Destination::text;
        CharacterState character;
        Qt::Alignment alignment = Qt::AlignLeft;
        int unicodeSkip = 1;
        int field = -1;            // stack index of the enclosing \field group
        QString fieldInstruction;  // held by the \field group itself
        QString link;
    };

    struct Font {
        QString name;
        int codePage = 0;
    };

    struct Picture {
        PictureType type = PictureType::none;
        QByteArray data;
        int highNibble = -1;
        bool tooLarge = false;
        int widthGoal = 0;  // twips
        int heightGoal = 0;
        int scaleX = 100;  // percent
        int scaleY = 100;
    };

    void handle(const RtfTokenizer::Token& token);
    void groupStart();
    void groupEnd();
    void controlWord(QByteArrayView word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    bool destinationWord(QByteArrayView word);
    bool documentWord(QByteArrayView word, int parameter);
    bool characterWord(QByteArrayView word, bool hasParameter, int parameter);
    bool paragraphWord(QByteArrayView word);
    bool tableWord(QByteArrayView word);
    void skipGroup();

    void appendBytes(QByteArrayView bytes);
    void appendText(const QString& text);
    void flushBytes();
    void beginContent();
    void flushRun();
    void endParagraph();
    // Sets the current paragraph's alignment, keeping its mark of a display break.
    void setBlockAlignment(Qt::Alignment alignment);
    void pictureData(QByteArrayView bytes);
    void insertPicture();
    void commitFont();
    void commitColor();

    int currentCodePage() const;
    QStringDecoder& decoder(int codePage);
    QTextCharFormat charFormat(const CharacterState& state, const QString& link) const;
    GroupState& top() { return stack_.back(); }

    void readTokens();

    RtfTokenizer tokenizer_;
    const RichText::DisplayBounds bounds_;
    const std::stop_token stop_;
    // Made for data: the text goes into `text_`, not into a document.
    const bool textOnly_ = false;
    QString text_;
    bool stopped_ = false;
    bool full_ = false;  // a bound is reached: reading ends
    qsizetype characters_ = 0;
    qsizetype paragraphs_ = 0;
    qsizetype runs_ = 0;
    qsizetype wordLength_ = 0;  // characters since the last space, tab or paragraph
    std::unique_ptr<QTextDocument> document_;
    QTextCursor cursor_;
    std::vector<GroupState> stack_;
    int skipDepth_ = 0;  // nesting inside a group being skipped
    bool starPending_ = false;
    bool attachmentEnded_ = false;  // an RTFD attachment group just ended
    bool skippingAttachment_ = false;
    int unicodeSkipLeft_ = 0;

    int documentCodePage_;
    int defaultFont_ = 0;
    QHash<int, Font> fonts_;
    int fontEntry_ = -1;
    Font fontEntryValue_;
    QList<QColor> colors_;
    int red_ = -1;
    int green_ = -1;
    int blue_ = -1;

    QByteArray pendingBytes_;
    int pendingCodePage_ = 0;
    std::map<int, QStringDecoder> decoders_;

    QString run_;
    CharacterState runCharacter_;
    QString runLink_;
    bool paragraphPending_ = false;
    // The paragraph pending begins at a break made for display.
    bool displayBreak_ = false;

    Picture picture_;
    qint64 imagePixelsLeft_ = maxImagePixels;
    int pictureCount_ = 0;
};
