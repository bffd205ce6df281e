/*
 * Turns a date into the information bar's "N unit ago" text. The unit comes from checking the
 * local date against four thresholds taken back from the clock, and the count from a fresh clock
 * reading taken after that. Seconds, minutes and hours divide the millisecond gap. Days and weeks
 * count calendar days with `wholeDays`, so a day ends at the same clock time on the next date
 * rather than after a fixed span of milliseconds.
 */
#include "ui/RelativeAge.h"

namespace {

// The number of whole calendar days from `from` to `to` (same clock time on the later day),
// cut toward zero.
qint64 wholeDays(const QDateTime& from, const QDateTime& to) {
    // `daysTo` counts date changes only; the loops take off a day the clock time has not yet
    // reached. Example: Monday 23:00 to Wednesday 01:00 gives 2, but Monday plus 2 days is
    // Wednesday 23:00, which is past the end, so the result is 1.
    qint64 days = from.date().daysTo(to.date());
    while (days > 0 && from.addDays(days) > to) {
        --days;
    }
    while (days < 0 && from.addDays(days) < to) {
        ++days;
    }
    return days;
}

// A threshold the calendar cannot reach (an invalid time) is never earlier than the date.
bool isEarlier(const QDateTime& threshold, const QDateTime& date) {
    return threshold.isValid() && date.isValid() && threshold < date;
}

}  // namespace

QString relativeAgeText(const QDateTime& date) {
    return relativeAgeText(date, [] { return QDateTime::currentDateTime(); });
}

QString relativeAgeText(const QDateTime& date, const std::function<QDateTime()>& now) {
    enum class Unit { seconds, minutes, hours, days, weeks };
    const QDateTime local = date.toLocalTime();
    const QDateTime minuteBack = now().toLocalTime().addSecs(-60);
    const QDateTime hourBack = now().toLocalTime().addSecs(-3600);
    const QDateTime dayBack = now().toLocalTime().addDays(-1);
    const QDateTime weekBack = now().toLocalTime().addDays(-7);

    // Example: a date 90 minutes back is not after `minuteBack` or `hourBack` but is after
    // `dayBack`, so the unit is hours, and 5,400,000 ms / 3,600,000 gives "1 hrs ago".
    const Unit unit = isEarlier(minuteBack, local) ? Unit::seconds
                      : isEarlier(hourBack, local) ? Unit::minutes
                      : isEarlier(dayBack, local)  ? Unit::hours
                      : isEarlier(weekBack, local) ? Unit::days
                                                   : Unit::weeks;

    const QDateTime current = now().toLocalTime();
    const qint64 milliseconds = local.isValid() && current.isValid() ? local.msecsTo(current) : 0;
    switch (unit) {
        case Unit::seconds:
            return QString::number(milliseconds / 1000) + QStringLiteral(" sec ago");
        case Unit::minutes:
            return QString::number(milliseconds / 60'000) + QStringLiteral(" min ago");
        case Unit::hours:
            return QString::number(milliseconds / 3'600'000) + QStringLiteral(" hrs ago");
        case Unit::days:
            return QString::number(wholeDays(local, current)) + QStringLiteral(" days ago");
        case Unit::weeks:
            // Whole days divided by 7 and cut toward zero: 20 days gives "2 weeks ago".
            return QString::number(wholeDays(local, current) / 7) + QStringLiteral(" weeks ago");
    }
    return {};
}
