#pragma once

#include <QString>
#include <QUrl>

#include <ostream>

// GoogleTest shows these Qt values as text. Internal to each test file, so another file's printers
// for the same types cannot clash with these.
static inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
static inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << '<' << url.toString().toStdString() << '>';
}
