/*
 * Parses a source literal strictly into a QUrl, and stops the program with the parse error when it
 * fails.
 */
#include "ui/URLLiteral.h"

#include <QString>

QUrl operator""_url(const char* text, std::size_t length) {
    const QString string = QString::fromUtf8(text, static_cast<qsizetype>(length));
    QUrl url(string, QUrl::StrictMode);
    if (!url.isValid() || string.isEmpty()) {
        qFatal("Invalid URL literal \"%s\": %s", qPrintable(string), qPrintable(url.errorString()));
    }
    return url;
}
