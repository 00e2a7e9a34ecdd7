// The date built-ins in UTC, in a zone east of UTC and in a zone with
// daylight saving time: building, validity, adding, parts, spans,
// comparisons, texts, calendar facts, and the dates around 1970-01-01.
#include "textmath_call.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using namespace textmath;

namespace {

// The date-time of a C library time count, as the runner converts it.
double FromSeconds(double seconds) { return (seconds + 0.5) / 86400 + 25569; }

// Runs the test body in one time zone (a POSIX zone text, no zone files needed).
class DateInZone : public BuiltinTest {
protected:
    // May be called more than once in a test. Only the first call saves the outer setting, so a
    // second zone never overwrites it with the first one.
    void UseZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        if (!saved_) {
            // Unset and empty are different states of TZ, so the flag records which one TearDown
            // has to bring back.
            hadOld_ = old != nullptr;
            // Copied into a string of its own, since the pointer from getenv may not survive the
            // setenv below.
            old_ = old ? old : "";
            saved_ = true;
        }
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again. Without it, local time conversions could go on using
        // the previous zone.
        tzset();
    }
    // Restores TZ before the base class cleans up, so a zone chosen here does not leak into later
    // tests of the same process. A test that never called UseZone leaves the environment
    // untouched.
    void TearDown() override
    {
        if (saved_) {
            if (hadOld_)
                setenv("TZ", old_.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
        BuiltinTest::TearDown();
    }

private:
    bool saved_ = false;
    bool hadOld_ = false;
    std::string old_;
};

// One call with a single date-time argument and the exact number it must return.
struct PartCase {
    const char* name;
    double datetime;
    double expected;
};

void ExpectParts(const std::vector<PartCase>& cases)
{
    // The same built-in appears several times in a table, so a failure also prints the row index,
    // taken from the distance between the element's address and the start of the vector.
    for (const PartCase& c : cases)
        EXPECT_EQ(Real(c.name, {c.datetime}), c.expected) << c.name << " case " << (&c - cases.data());
}

// 1357041600 / 86400 is 15706.5 days, and adding 25569 gives 41275.5 plus the half second that
// FromSeconds adds. The half second puts the value in the middle of its second, so a small
// rounding error in the double cannot tip it into a neighbouring one.
const double kNoon2013 = FromSeconds(1357041600);  // 2013-01-01 12:00:00 UTC

TEST_F(DateInZone, BuildingInUtc)
{
    UseZone("UTC");
    // Exact equality works because the expected value goes through the same half second and day
    // offset as the built-in's result.
    EXPECT_EQ(Real("date_create_datetime", {2013, 1, 1, 12, 0, 0}), kNoon2013);
    EXPECT_EQ(Real("date_create_date", {2013, 1, 1}), FromSeconds(1356998400));
    // Fractions are cut off, not rounded: 1.9 is month 1 and 12.9 is hour 12. Rounding would give
    // 2 February at 13:00.
    EXPECT_EQ(Real("date_create_datetime", {2013.4, 1.9, 1.9, 12.9, 0, 0}), kNoon2013);
    // Normalised by the C library: 30 February is 2 March.
    double march = Real("date_create_datetime", {2013, 2, 30, 0, 0, 0});
    EXPECT_EQ(Real("date_get_month", {march}), 3);
    EXPECT_EQ(Real("date_get_day", {march}), 2);
    // Years before 1900 become 1900 when building a date-time.
    EXPECT_EQ(Real("date_get_year", {Real("date_create_datetime", {1850, 6, 1, 0, 0, 0})}), 1900);
    // A time alone lies on 31 December 1899.
    double t = Real("date_create_time", {10, 20, 30});
    // 25569 - 25568 leaves day number 1, which is 31 December 1899 when day 0 is 30 December 1899.
    EXPECT_EQ(t, FromSeconds(-25568.0 * 86400 + 10 * 3600 + 20 * 60 + 30));
    EXPECT_EQ(Real("date_get_year", {t}), 1899);
    EXPECT_EQ(Real("date_get_hour", {t}), 10);
    EXPECT_EQ(Real("date_get_minute", {t}), 20);
    EXPECT_EQ(Real("date_get_second", {t}), 30);
}

TEST_F(DateInZone, PartsInUtc)
{
    UseZone("UTC");
    double jan8 = Real("date_create_datetime", {2013, 1, 8, 5, 30, 15});
    double jan1 = Real("date_create_datetime", {2013, 1, 1, 5, 30, 0});
    // 2012 is a leap year, so its last day is day 366 and its last hour is 365 * 24 + 23 = 8783,
    // counted from 0.
    double dec31 = Real("date_create_datetime", {2012, 12, 31, 23, 59, 59});
    // Days of the year count from 1, but weeks, hours, minutes and seconds of the year count from
    // 0: 1 January 05:30 is hour 5, minute 330 and second 19800. 8 January opens week 1, seven
    // days after the first. Weekday 2 is a Tuesday with Sunday as 0. The years 1900, 2000 and 2100
    // cover the century rule, by which only those divisible by 400 are leap years.
    ExpectParts({
        {"date_get_year", kNoon2013, 2013},
        {"date_get_month", kNoon2013, 1},
        {"date_get_day", kNoon2013, 1},
        {"date_get_hour", kNoon2013, 12},
        {"date_get_minute", jan8, 30},
        {"date_get_second", jan8, 15},
        {"date_get_weekday", kNoon2013, 2},
        {"date_get_week", jan1, 0},
        {"date_get_week", jan8, 1},
        {"date_get_day_of_year", jan1, 1},
        {"date_get_day_of_year", jan8, 8},
        {"date_get_day_of_year", dec31, 366},
        {"date_get_hour_of_year", jan1, 5},
        {"date_get_minute_of_year", jan1, 330},
        {"date_get_second_of_year", jan1, 19800},
        {"date_get_hour_of_year", dec31, 366 * 24 - 1},
        {"date_days_in_month", Real("date_create_date", {2000, 2, 10}), 29},
        {"date_days_in_month", Real("date_create_date", {2013, 2, 10}), 28},
        {"date_days_in_month", Real("date_create_date", {2013, 4, 10}), 30},
        {"date_days_in_year", Real("date_create_date", {2000, 5, 1}), 366},
        {"date_days_in_year", Real("date_create_date", {1900, 5, 1}), 365},
        {"date_leap_year", Real("date_create_date", {2012, 5, 1}), 1},
        {"date_leap_year", Real("date_create_date", {2100, 5, 1}), 0},
    });
}

TEST_F(DateInZone, ValidityNeedsWholeRealsInRange)
{
    // The same fields that date_create_datetime turns into 2 March are refused here.
    EXPECT_EQ(Real("date_valid_datetime", {2013, 2, 30, 0, 0, 0}), 0);
    EXPECT_EQ(Real("date_valid_datetime", {2013, 2, 28, 23, 59, 59}), 1);
    EXPECT_EQ(Real("date_valid_date", {2012, 2, 29}), 1);
    EXPECT_EQ(Real("date_valid_date", {1900, 2, 29}), 0);
    EXPECT_EQ(Real("date_valid_date", {2000, 2, 29}), 1);
    EXPECT_EQ(Real("date_valid_date", {2013, 13, 1}), 0);
    EXPECT_EQ(Real("date_valid_date", {-1, 1, 1}), 0);
    EXPECT_EQ(Real("date_valid_date", {2013, 1, 0}), 0);
    // A string that holds a number is not converted, and the call below with an argument missing
    // also answers 0.
    EXPECT_EQ(Real("date_valid_date", {2013, "1", 1}), 0);
    EXPECT_EQ(Real("date_valid_date", {2013, 1}), 0);
    // A fraction makes the time invalid, while the building calls simply cut fractions off.
    EXPECT_EQ(Real("date_valid_time", {23, 59, 59.5}), 0);
    EXPECT_EQ(Real("date_valid_time", {24, 0, 0}), 0);
    EXPECT_EQ(Real("date_valid_time", {0, 60, 0}), 0);
    EXPECT_EQ(Real("date_valid_time", {23, 59, 59}), 1);
    EXPECT_EQ(Real("date_valid_time", {std::numeric_limits<double>::quiet_NaN(), 0, 0}), 0);
}

TEST_F(DateInZone, IncrementsWorkInUtc)
{
    // POSIX zone texts give the offset to add to local time to reach UTC, so -9 means nine hours
    // east of it. The sums below are plain UTC seconds and must not shift with the zone.
    UseZone("JST-9");
    double d = kNoon2013;
    // Days are cut toward zero: 1.9 adds one day, and -1.9 below takes off one, where rounding
    // down would take off two.
    EXPECT_EQ(Real("date_inc_day", {d, 1.9}), FromSeconds(1357041600 + 86400));
    EXPECT_EQ(Real("date_inc_day", {d, -1.9}), FromSeconds(1357041600 - 86400));
    // Weeks do not truncate as days do: 1.5 counts as 2 weeks, hence 14 days.
    EXPECT_EQ(Real("date_inc_week", {d, 1.5}), FromSeconds(1357041600 + 14 * 86400));
    EXPECT_EQ(Real("date_inc_hour", {d, 2}), FromSeconds(1357041600 + 7200));
    EXPECT_EQ(Real("date_inc_minute", {d, -1}), FromSeconds(1357041600 - 60));
    EXPECT_EQ(Real("date_inc_second", {d, 30}), FromSeconds(1357041600 + 30));
    // No 29 February lies between the two New Years, so the step is 365 days.
    EXPECT_EQ(Real("date_inc_year", {d, 1}), FromSeconds(1357041600 + 365 * 86400));
    UseZone("UTC");
    double jan31 = Real("date_create_date", {2013, 1, 31});
    double leapJan31 = Real("date_create_date", {2012, 1, 31});
    // One month after 31 January is 31 February, which is normalised: with 28 days in February it
    // becomes 3 March, and in the leap year 2012 it becomes 2 March.
    EXPECT_EQ(Real("date_get_day", {Real("date_inc_month", {jan31, 1})}), 3);
    EXPECT_EQ(Real("date_get_day", {Real("date_inc_month", {leapJan31, 1})}), 2);
    EXPECT_EQ(Real("date_get_month", {Real("date_inc_month", {jan31, 1})}), 3);
}

TEST_F(DateInZone, SpansComparisonsAndSplitting)
{
    double d = kNoon2013;
    // A year is 365.25 days and a month a twelfth of that, 30.4375. These offsets are exact in
    // binary, so the differences carry no rounding error and can be compared with EXPECT_EQ.
    EXPECT_EQ(Real("date_year_span", {d, d + 365.25}), 1);
    // The later date comes first here, and the result is still positive: spans ignore the order of
    // their arguments.
    EXPECT_EQ(Real("date_month_span", {d + 30.4375, d}), 1);
    EXPECT_EQ(Real("date_week_span", {d, d + 7}), 1);
    EXPECT_EQ(Real("date_day_span", {d, d - 2.5}), 2.5);
    EXPECT_EQ(Real("date_hour_span", {d, d + 0.5}), 12);
    EXPECT_EQ(Real("date_minute_span", {d, d + 0.25}), 360);
    EXPECT_EQ(Real("date_second_span", {d, d + 0.5}), 43200);
    EXPECT_EQ(Real("date_compare_datetime", {d, d}), 0);
    EXPECT_EQ(Real("date_compare_datetime", {d + 1, d}), 1);
    EXPECT_EQ(Real("date_compare_datetime", {d, d + 1}), -1);
    // NaN is neither equal to nor greater than any number, and the answer is then -1.
    EXPECT_EQ(Real("date_compare_datetime", {std::numeric_limits<double>::quiet_NaN(), d}), -1);
    EXPECT_EQ(Real("date_compare_date", {41275.9, 41275.1}), 0);
    // Only the whole days count, so these two differ although they lie just 0.2 days apart.
    EXPECT_EQ(Real("date_compare_date", {41276.1, 41275.9}), 1);
    // Only the fractions count: 0.25 is before 0.75 even though its day is later.
    EXPECT_EQ(Real("date_compare_time", {41275.25, 41270.75}), -1);
    EXPECT_EQ(Real("date_compare_time", {41275.5, 41270.5}), 0);
    EXPECT_EQ(Real("date_date_of", {41275.75}), 41275);
    // Cut toward zero, as rounding down would give -2.
    EXPECT_EQ(Real("date_date_of", {-1.5}), -1);
    EXPECT_EQ(Real("date_time_of", {41275.75}), 0.75);
}

TEST_F(DateInZone, TextsInTwoZones)
{
    UseZone("UTC");
    EXPECT_EQ(Text("date_datetime_string", {41275.5}), "01/01/2013 12:00:00");
    EXPECT_EQ(Text("date_date_string", {41275.5}), "01/01/2013");
    EXPECT_EQ(Text("date_time_string", {41275.5}), "12:00:00");
    UseZone("JST-9");
    EXPECT_EQ(Text("date_datetime_string", {41275.5}), "01/01/2013 21:00:00");
    EXPECT_EQ(Text("date_date_string", {41275.5}), "01/01/2013");
    EXPECT_EQ(Text("date_time_string", {41275.75}), "03:00:00");
    // 41275.75 is 18:00 UTC on 1 January, which is 03:00 on the 2nd nine hours further east. The
    // text puts the day before the month.
    EXPECT_EQ(Text("date_date_string", {41275.75}), "02/01/2013");
}

TEST_F(DateInZone, LocalTimesEastOfUtcAndWithDaylightSaving)
{
    UseZone("JST-9");
    // Local midnight of 1 January in Tokyo is 15:00 UTC the day before.
    double midnight = Real("date_create_date", {2013, 1, 1});
    // 1356998400, midnight in UTC, less 9 * 3600 seconds.
    EXPECT_EQ(midnight, FromSeconds(1356966000));
    EXPECT_EQ(Real("date_get_hour", {midnight}), 0);
    EXPECT_EQ(Real("date_get_day_of_year", {midnight}), 1);
    EXPECT_EQ(Real("date_get_hour", {kNoon2013}), 21);

    // Five hours behind UTC, with daylight saving time from the second Sunday of March to the
    // first Sunday of November.
    UseZone("EST5EDT,M3.2.0,M11.1.0");
    double summer = Real("date_create_datetime", {2013, 7, 1, 12, 0, 0});
    EXPECT_EQ(summer, FromSeconds(1372694400));  // 16:00 UTC under daylight saving time
    EXPECT_EQ(Real("date_get_hour", {summer}), 12);
    // The January date gets the winter offset, 12 - 5 = 7, in the same zone where the July date
    // above gets four hours.
    EXPECT_EQ(Real("date_get_hour", {kNoon2013}), 7);
    EXPECT_EQ(Text("date_datetime_string", {summer}), "01/07/2013 12:00:00");
}

TEST_F(DateInZone, AroundTheStartOf1970)
{
    UseZone("UTC");
    // Every date-time converts through its distance from 1970-01-01.
    EXPECT_EQ(Text("date_datetime_string", {25569.0}), "01/01/1970 00:00:00");
    // 0.00005 days are 4.32 seconds, cut to 4.
    EXPECT_EQ(Text("date_datetime_string", {25569.00005}), "01/01/1970 00:00:04");
    // 4.32 seconds before midnight is 23:59:55.68. Seconds round down, also before 1970; cutting
    // the negative count toward zero would print 23:59:56.
    EXPECT_EQ(Text("date_datetime_string", {25568.99995}), "31/12/1969 23:59:55");
    EXPECT_EQ(Real("date_get_year", {25569.00009}), 1970);
    EXPECT_EQ(Real("date_inc_second", {FromSeconds(0), 1}), FromSeconds(1));
    // Times before 1970 stay in their own second.
    double before = Real("date_create_datetime", {1960, 1, 1, 0, 0, 10});
    // The half second makes this count -315619189.5, which has to round down to -315619190 to read
    // as second 10 and not 11.
    EXPECT_EQ(before, FromSeconds(-315619190));
    EXPECT_EQ(Real("date_get_second", {before}), 10);
    EXPECT_EQ(Text("date_datetime_string", {FromSeconds(-1)}), "31/12/1969 23:59:59");
}

TEST_F(DateInZone, BeyondThirtyTwoBitSeconds)
{
    UseZone("UTC");
    // Past 19 January 2038, where a signed 32-bit count of seconds ends.
    double late = Real("date_create_datetime", {2040, 6, 1, 8, 0, 0});
    EXPECT_EQ(Real("date_get_year", {late}), 2040);
    EXPECT_EQ(Text("date_datetime_string", {late}), "01/06/2040 08:00:00");
    EXPECT_EQ(Real("date_get_year", {Real("date_inc_year", {kNoon2013, 100})}), 2113);
    // Date-times the C library cannot split read as 1901-12-13 20:45:52 UTC.
    for (double odd : {1e20, -1e20, std::numeric_limits<double>::quiet_NaN()}) {
        // That moment is -2147483648 seconds from 1970, the lowest signed 32-bit count. Values far
        // too large, far too small and NaN all end there.
        EXPECT_EQ(Text("date_datetime_string", {odd}), "13/12/1901 20:45:52");
        EXPECT_EQ(Real("date_get_year", {odd}), 1901);
    }
}

TEST_F(DateInZone, CurrentDateAndToday)
{
    // The clock is read before and after the calls, so the checks hold even when a second passes
    // in between.
    double before = FromSeconds(static_cast<double>(time(nullptr)));
    double now = Real("date_current_datetime");
    double date = Real("date_current_date");
    double tm = Real("date_current_time");
    double after = FromSeconds(static_cast<double>(time(nullptr)));
    EXPECT_TRUE(now >= before && now <= after);
    // The current date still carries its time of day; a value cut to midnight would lie before
    // now.
    EXPECT_TRUE(date >= now && date <= after);
    // Likewise the current time carries its day and is not a bare fraction.
    EXPECT_TRUE(tm >= now && tm <= after);
    EXPECT_EQ(Real("date_is_today", {now}), 1);
    EXPECT_EQ(Real("date_is_today", {now - 1}), 0);
    EXPECT_EQ(Real("date_is_today", {now + 366}), 0);
}

TEST_F(DateInZone, RegisteredInOrder)
{
    // The lookups below search the function table, so the built-ins must be registered first.
    RegisterFamilies();
    int first = -1, last = -1;
    ASSERT_TRUE(Code_Function_Find("date_current_datetime", &first));
    ASSERT_TRUE(Code_Function_Find("date_is_today", &last));
    // Pins the whole block: 47 consecutive entries from the first name to the last. An entry
    // added, dropped or moved across either end changes the distance.
    EXPECT_EQ(last - first, 46);
    int valid = -1;
    ASSERT_TRUE(Code_Function_Find("date_valid_datetime", &valid));
    EXPECT_EQ(valid - first, 6);
    EXPECT_EQ(Function_GetArguments(valid), 6);
}

}  // namespace
