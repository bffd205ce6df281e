#pragma once

#include <QDateTime>

// A file's date as worth showing: the date itself, or an invalid date when there is none to show
// (the file is gone, its metadata could not be read) or it is absurd. A time at or before 1970
// is what a file system reports when it keeps none, and one over a hundred years ahead of `now`
// is a damaged or clamped time stamp, not a date anyone set.
QDateTime plausibleFileDate(const QDateTime& date,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());
