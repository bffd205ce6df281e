#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show strings as text in failure messages rather than as bytes.
inline void PrintTo(const QString& string, std::ostream* out) {
    *out << '"' << string.toStdString() << '"';
}
