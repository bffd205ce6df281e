#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// RTF whose plain text a display bound would cut or break, with the text it holds: 150,000
// short lines, a 70,000-character word, and a surrogate pair whose high half is the 65,536th
// character of a word.
struct WholeTextCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

inline std::vector<WholeTextCase> wholeTextCases() {
    QByteArray linesRtf = "{\\rtf1\\ansi ";
    QString lines;
    for (int i = 0; i < 150'000; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        linesRtf += line + "\\par\n";
        lines += QString::fromLatin1(line) + (i + 1 < 150'000 ? "\n" : "");
    }
    linesRtf += "}";
    const QByteArray word(70'000, 'w');
    const QString pair = QString::fromUtf8("\U0001F600");
    return {
        {"150,000 short lines", linesRtf, lines},
        {"a 70,000-character word", "{\\rtf1 " + word + "}", QString::fromLatin1(word)},
        {"a surrogate pair at the display word bound",
         "{\\rtf1 " + QByteArray(65'535, 'a') + "\\u-10179?\\u-8704?z}",
         QString(65'535, u'a') + pair + "z"},
    };
}
