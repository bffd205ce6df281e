/*
 * Gives an invalid date for any date that is invalid, at or before the epoch, or over a century
 * ahead of `now`.
 */
#include "platform/FileDate.h"

QDateTime plausibleFileDate(const QDateTime& date, const QDateTime& now) {
    if (!date.isValid() || date.toMSecsSinceEpoch() <= 0 || date > now.addYears(100)) {
        return {};
    }
    return date;
}
