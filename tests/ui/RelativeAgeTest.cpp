/*
 * Tests for relativeAgeText, which turns a date into "N unit ago" using a clock function that
 * defaults to the current time. The unit is seconds, minutes, hours, days or weeks. The cases pin
 * the bounds between units, truncation of the count, negative counts for future dates, calendar
 * days that span a change of the clocks, and how many times and in what order the clock is read.
 * Tests that depend on local days set TZ through a scoped guard.
 */
#include "ui/RelativeAge.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

namespace {

// Sets the process's time zone for one test and puts the previous one back.
class TimeZone {
public:
    // Records whether TZ was set, and its value, before overwriting it, so the destructor can tell
    // an unset variable from an empty one; tzset makes the C library reread TZ.
    explicit TimeZone(const char* zone)
        : previous_(qgetenv("TZ")), hadPrevious_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores the exact earlier state and calls tzset again, so later tests see the original
    // zone.
    ~TimeZone() {
        if (hadPrevious_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
};

// Returns the same instant at every reading, so the result does not depend on when the test runs
// or how often the clock is read.
std::function<QDateTime()> fixedClock(const QDateTime& now) {
    return [now] { return now; };
}

TEST(RelativeAge, WorkedExamples) {
    const TimeZone zone("UTC");
    const QDateTime now(QDate(2024, 6, 12), QTime(15, 30, 0));
    struct Case {
        qint64 secondsBack;
        int daysBack;
        const char* text;
    };
    // Counts truncate within each unit: 3599 s is 59 min, 13 days is 1 week, and 400 days is 400 /
    // 7 = 57 weeks. 3650 days likewise gives 521 weeks.
    const Case cases[] = {
        {0, 0, "0 sec ago"},        {59, 0, "59 sec ago"},
        {60, 0, "1 min ago"},       {59 * 60 + 59, 0, "59 min ago"},
        {3600, 0, "1 hrs ago"},     {23 * 3600 + 59 * 60 + 59, 0, "23 hrs ago"},
        {0, 1, "1 days ago"},       {23 * 3600, 6, "6 days ago"},
        {0, 7, "1 weeks ago"},      {0, 13, "1 weeks ago"},
        {0, 14, "2 weeks ago"},     {0, 400, "57 weeks ago"},
        {-5, 0, "-5 sec ago"},      {1, 0, "1 sec ago"},
        {0, 3650, "521 weeks ago"},
    };
    for (const Case& c : cases) {
        const QDateTime date = now.addDays(-c.daysBack).addSecs(-c.secondsBack);
        EXPECT_EQ(relativeAgeText(date, fixedClock(now)), c.text)
            << c.daysBack << " days and " << c.secondsBack << " s back";
    }
}

TEST(RelativeAge, FutureDatesCountZeroOrBelowInSeconds) {
    const QDateTime now(QDate(2024, 6, 12), QTime(15, 30, 0));
    // 500 ms ahead truncates to 0 seconds, and 1999 ms back truncates to 1. Three days ahead stays
    // in seconds, 3 × 86400 = 259200, because a negative age never reaches a larger unit.
    EXPECT_EQ(relativeAgeText(now.addMSecs(500), fixedClock(now)), "0 sec ago");
    EXPECT_EQ(relativeAgeText(now.addDays(3), fixedClock(now)), "-259200 sec ago");
    EXPECT_EQ(relativeAgeText(now.addMSecs(-1999), fixedClock(now)), "1 sec ago");
}

// The unit is chosen from four readings of the clock, and the count from a fifth taken after.
TEST(RelativeAge, CountsFromAFreshReadingAfterChoosingTheUnit) {
    const QDateTime start(QDate(2024, 6, 12), QTime(15, 30, 0));
    struct Case {
        qint64 age;  // seconds before the first reading
        const char* text;
    };
    const Case cases[] = {
        {59, "60 sec ago"},
        {3599, "60 min ago"},
    };
    for (const Case& c : cases) {
        int readings = 0;
        // The first four readings return start and the fifth one second later. Ages of 59 s and
        // 3599 s therefore select seconds and minutes, but are counted as 60.
        const auto clock = [&] { return start.addSecs(readings++ < 4 ? 0 : 1); };
        EXPECT_EQ(relativeAgeText(start.addSecs(-c.age), clock), c.text);
        EXPECT_EQ(readings, 5);
    }
    // Each threshold reads the clock again: a clock that jumps a day between readings moves
    // the later thresholds with it.
    int readings = 0;
    // The n-th reading is start plus n days, counting from zero, so the count uses start+4d, and a
    // date 3 hours back reads as 4 days.
    const auto jumping = [&] { return start.addDays(readings++); };
    // minute threshold from start, hour from start+1d, day from start+2d, week from start+3d.
    EXPECT_EQ(relativeAgeText(start.addSecs(-3 * 3600), jumping), "4 days ago");
}

TEST(RelativeAge, CalendarDaysAcrossChangesOfTheClocks) {
    const TimeZone zone("Europe/Berlin");
    // 31 March 2024 has 23 hours in Berlin, 27 October 2024 has 25.
    const QDateTime afterSpring(QDate(2024, 3, 31), QTime(12, 0, 0));
    const QDateTime afterAutumn(QDate(2024, 10, 27), QTime(12, 0, 0));
    // These asserts confirm the zone really has the 23- and 25-hour days, so a missing transition
    // fails here rather than as a misleading age.
    ASSERT_EQ(afterSpring.addDays(-1).secsTo(afterSpring), 23 * 3600);
    ASSERT_EQ(afterAutumn.addDays(-1).secsTo(afterAutumn), 25 * 3600);
    struct Case {
        QDateTime now;
        qint64 secondsBack;
        const char* text;
    };
    // Days are counted by the calendar, not in 86400 s steps. Across the 23-hour day, 23 hours
    // back is already one day, while one second less stays at 22 hrs. Across the 25-hour day,
    // 24:59:59 is still 24 hrs. A week minus an hour, spanning the short day, is 1 week.
    const Case cases[] = {
        {afterSpring, 23 * 3600 - 1, "22 hrs ago"},
        {afterSpring, 23 * 3600, "1 days ago"},
        {afterSpring, 24 * 3600, "1 days ago"},
        {afterAutumn, 25 * 3600 - 1, "24 hrs ago"},
        {afterAutumn, 25 * 3600, "1 days ago"},
        {afterSpring, 7 * 86400 - 3600, "1 weeks ago"},
        {afterSpring, 7 * 86400 - 3601, "6 days ago"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativeAgeText(c.now.addSecs(-c.secondsBack), fixedClock(c.now)), c.text)
            << c.now.toString(Qt::ISODate).toStdString() << " - " << c.secondsBack << " s";
    }
}

TEST(RelativeAge, UsesTheCurrentTimeByDefault) {
    // With the default clock, 21 days back is exactly 3 weeks. A UTC date 120 s back yields 2 min,
    // so the date's time spec does not change the age.
    EXPECT_EQ(relativeAgeText(QDateTime::currentDateTime().addDays(-21)), "3 weeks ago");
    EXPECT_EQ(relativeAgeText(QDateTime::currentDateTimeUtc().addSecs(-120)), "2 min ago");
}

}  // namespace
