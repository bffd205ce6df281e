#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// `bytes` as text when they are valid UTF-8 throughout, else none. A sequence cut off at the end
// is invalid, and a leading byte-order mark is kept as part of the text.
std::optional<QString> utf8Text(QByteArrayView bytes);
