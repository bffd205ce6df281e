#pragma once

#include <QIcon>
#include <QString>

// The system's symbols by name ("trash", "doc", "clock" …), drawn from the desktop's icon theme
// with a bundled fallback. The empty name is an empty image.
namespace SymbolImage {

QIcon icon(const QString& symbolName);

}  // namespace SymbolImage
