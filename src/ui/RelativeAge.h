#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// How long ago `date` was, as the information bar shows it: "12 sec ago", "3 days ago". Seconds
// under a minute, minutes under an hour, hours under a calendar day, days under seven calendar
// days, then weeks; counts are whole units cut toward zero, in the user's time zone. A date in the
// future counts as seconds, zero or below.
QString relativeAgeText(const QDateTime& date);

// The same against a clock of the caller's: `now` is read once for each threshold and once more
// for the count, after the unit is chosen.
QString relativeAgeText(const QDateTime& date, const std::function<QDateTime()>& now);
