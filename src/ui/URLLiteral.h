#pragma once

#include <QUrl>

#include <cstddef>

// A URL written as a literal: "https://example.com"_url. The text is parsed strictly, as
// QUrl(text, QUrl::StrictMode); a literal that is not a valid URL is a programming error and stops
// the program. Only literals written in the source come here, never text read at run time.
QUrl operator""_url(const char* text, std::size_t length);
