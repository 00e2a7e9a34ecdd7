// The date_* built-ins over the C library's time functions. Reading parts,
// text forms and calendar facts use local time; the date_inc_* functions
// work in UTC; building date-times makes local times.
#include "library/date_builtins.h"

#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

// Works out calendar facts for scripts, whose date-times are reals counting days, by turning them
// into C library seconds and back. Date_ToSeconds and Date_FromSeconds are the bridge: LocalParts
// splits a value into local fields, MakeLocal builds one from local fields, and Increment changes
// one field of a UTC split. The DATE_ macros wrap these helpers into bindings, and the table near
// the end pairs each binding with its script name and argument count.
constexpr double kEpochDay = 25569.0;  // 1970-01-01 00:00 UTC
constexpr double kSecondsPerDay = 86400.0;
// Seconds that stand for a date-time the C library cannot split.
constexpr int64_t kUnrepresentable = INT32_MIN;

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The same leap rule on a real, because the validity tests take script years of any size; fmod
// needs no conversion to an integer, which would be undefined for a year such as 1e300.
bool IsLeapYear(double year)
{
    return std::fmod(year, 4.0) == 0.0 && (std::fmod(year, 100.0) != 0.0 || std::fmod(year, 400.0) == 0.0);
}

// month counts from 1 and must lie in 1 to 12, since it indexes the table directly; a caller
// holding a std::tm adds one to tm_mon first.
int DaysInMonth(int month, int64_t year) { return month == 2 && is_leap_year(year) ? 29 : kMonthDays[month - 1]; }

// Takes day, month, year, the reverse of the script's order, so the bindings pass arguments 2, 1,
// 0. Year 0 is accepted, and 29 February in leap years alone: 29, 2, 2023 compares 29 with 28 and
// fails.
bool date_is_valid(double day, double month, double year)
{
    // Written as negated tests so that a NaN, for which these comparisons are false, is refused.
    // The month range has to hold before the cast and the table lookup below.
    if (!(year >= 0.0) || !(month >= 1.0 && month <= 12.0) || !(day >= 1.0)) return false;
    int m = static_cast<int>(month);
    double length = m == 2 && IsLeapYear(year) ? 29 : kMonthDays[m - 1];
    return day <= length;
}

// Both ends are included, so 23:59:59 passes while hour 24 and a leap second 60 do not.
bool time_is_valid(double hour, double minute, double second)
{
    return hour >= 0.0 && hour <= 23.0 && minute >= 0.0 && minute <= 59.0 && second >= 0.0 && second <= 59.0;
}

// Adds the lengths of the earlier months to the day. The final 86400 comes off because days count
// from 1: 1 February 00:00:00 gives 1 + 31 = 32 days, less one, so 31 * 86400 = 2678400.
int64_t GetSecondOfYear(int64_t year, int month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    int64_t days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(m, year);
    return days * 86400 + hour * 3600 + minute * 60 + second - 86400;
}

// A field value of the C time record: out-of-range counts are clamped so the
// library reports them as unrepresentable instead of overflowing.
int Field(int64_t value)
{
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

// When localtime_r fails, the split is redone for kUnrepresentable, so callers get the fields of
// that fixed moment in 1901 instead of zeroed ones.
std::tm LocalParts(double d)
{
    time_t t = static_cast<time_t>(Date_ToSeconds(d));
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr) {
        t = static_cast<time_t>(kUnrepresentable);
        localtime_r(&t, &parts);
    }
    return parts;
}

std::tm TodayParts()
{
    time_t now = time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

// Builds a local time; the library decides on daylight saving time.
double MakeLocal(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    // year counts from 1900 and month from 0, as std::tm wants. mktime normalises fields outside
    // their range, so month 12 becomes January of the next year and day 0 the last day of the
    // month before.
    std::tm parts{};
    parts.tm_year = Field(year);
    parts.tm_mon = Field(month);
    parts.tm_mday = Field(day);
    parts.tm_hour = Field(hour);
    parts.tm_min = Field(minute);
    parts.tm_sec = Field(second);
    parts.tm_isdst = -1;
    return Date_FromSeconds(static_cast<int64_t>(mktime(&parts)));
}

// Adds a count to one field of the UTC split and lets the library normalise.
double Increment(double d, int std::tm::*field, int64_t count)
{
    time_t t = static_cast<time_t>(Date_ToSeconds(d));
    std::tm parts{};
    if (gmtime_r(&t, &parts) == nullptr) {
        t = static_cast<time_t>(kUnrepresentable);
        gmtime_r(&t, &parts);
    }
    // The sum is taken in 64 bits and then clamped, so a huge count cannot overflow the int field.
    // timegm normalises the outcome: one month after 31 January 2023 is 31 February, which becomes
    // 3 March. Working in UTC keeps a day at 24 hours whatever the local daylight saving.
    parts.*field = Field(static_cast<int64_t>(parts.*field) + count);
    return Date_FromSeconds(static_cast<int64_t>(timegm(&parts)));
}

// The validity tests need exact counts of whole-number reals.
bool WholeReals(int argc, RValue* args, int wanted)
{
    if (argc != wanted) return false;
    for (int i = 0; i < argc; ++i) {
        // Text is refused before Arg_Real is asked, so a string does not count as a number even
        // when it spells one.
        if (Arg_IsText(argc, args, i)) return false;
        double x = Arg_Real(argc, args, i);
        // An infinity minus itself is NaN, and so is a NaN minus itself; NaN does not equal 0, so
        // both are refused along with fractions such as 2.5.
        if (!(x - std::trunc(x) == 0.0)) return false;
    }
    return true;
}

// The test for equality is exact, so two date-times in the same second but with different
// fractions are not equal.
int Compare(double a, double b)
{
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

// modf keeps the sign, so a value before 1899-12-30 can give a negative fraction: -1.25 gives
// -0.25.
double Fraction(double d)
{
    double whole;
    return std::modf(d, &whole);
}

void SetFormatted(RValue& result, double d, const char* format)
{
    std::tm parts = LocalParts(d);
    char text[1024];
    size_t n = std::strftime(text, sizeof text, format, &parts);
    result.SetString(text, n);
}

// Whole seconds since 1 January 00:00 of the split's year, with `extraDays`
// added to its day of month.
int64_t SecondOfYear(const std::tm& t, int extraDays)
{
    return GetSecondOfYear(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday + extraDays, t.tm_hour, t.tm_min, t.tm_sec);
}

// The same local year, month and day of year as now.
bool IsToday(const std::tm& t)
{
    std::tm today = TodayParts();
    return t.tm_year == today.tm_year && t.tm_mon == today.tm_mon && t.tm_yday == today.tm_yday;
}

// Backs date_current_datetime, date_current_date and date_current_time alike, so each returns the
// full date-time.
double Now() { return Date_FromSeconds(static_cast<int64_t>(time(nullptr))); }

// Bindings whose whole body is one expression over the arguments (argc,
// args) or over the local split t of the first argument.
#define DATE_REAL(binding, expr)                                                                                       \
    BUILTIN(binding) { Result_Real(result, expr); }
#define DATE_PART(binding, expr)                                                                                       \
    BUILTIN(binding)                                                                                                   \
    {                                                                                                                  \
        std::tm t = LocalParts(Arg_Real(argc, args, 0));                                                               \
        Result_Real(result, expr);                                                                                     \
    }
#define DATE_INC(binding, field, count) DATE_REAL(binding, Increment(Arg_Real(argc, args, 0), &std::tm::field, count))
// factor is the number of units in a day, and fabs makes the order of the two arguments
// irrelevant: 10.0 and 11.5 with factor 24.0 give 36 hours.
#define DATE_SPAN(binding, factor)                                                                                     \
    DATE_REAL(binding, std::fabs(Arg_Real(argc, args, 0) - Arg_Real(argc, args, 1)) * (factor))
#define DATE_TEXT(binding, format)                                                                                     \
    BUILTIN(binding) { SetFormatted(result, Arg_Real(argc, args, 0), format); }

// date_create_datetime raises years before 1900 to 1900, while date_create_date passes them on as
// negative offsets. date_create_time asks for day 0 of January 1900, which mktime turns into 31
// December 1899. The validity bindings run WholeReals first, so the range checks see whole
// numbers. The int64_t conversions widen a value before 1900 is taken off or a week count is
// multiplied by seven. date_get_week counts from 0, so 1 to 7 January is week 0.
DATE_REAL(F_DateCurrentDateTime, Now())
DATE_REAL(F_DateCurrentDate, Now())
DATE_REAL(F_DateCurrentTime, Now())
DATE_REAL(F_DateCreateDateTime, MakeLocal(std::max<int64_t>(int64_t{Arg_Round(argc, args, 0)} - 1900, 0),
                                          int64_t{Arg_Trunc(argc, args, 1)} - 1, Arg_Trunc(argc, args, 2),
                                          Arg_Trunc(argc, args, 3), Arg_Trunc(argc, args, 4), Arg_Trunc(argc, args, 5)))
DATE_REAL(F_DateCreateDate, MakeLocal(int64_t{Arg_Round(argc, args, 0)} - 1900, int64_t{Arg_Round(argc, args, 1)} - 1,
                                      Arg_Round(argc, args, 2), 0, 0, 0))
DATE_REAL(F_DateCreateTime,
          MakeLocal(0, 0, 0, Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2)))
DATE_REAL(F_DateValidDateTime,
          WholeReals(argc, args, 6) &&
              date_is_valid(Arg_Real(argc, args, 2), Arg_Real(argc, args, 1), Arg_Real(argc, args, 0)) &&
              time_is_valid(Arg_Real(argc, args, 3), Arg_Real(argc, args, 4), Arg_Real(argc, args, 5)))
DATE_REAL(F_DateValidDate, WholeReals(argc, args, 3) &&
                               date_is_valid(Arg_Real(argc, args, 2), Arg_Real(argc, args, 1), Arg_Real(argc, args, 0)))
DATE_REAL(F_DateValidTime, WholeReals(argc, args, 3) &&
                               time_is_valid(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2)))
DATE_INC(F_DateIncYear, tm_year, Arg_Round(argc, args, 1))
DATE_INC(F_DateIncMonth, tm_mon, Arg_Round(argc, args, 1))
DATE_INC(F_DateIncWeek, tm_mday, 7 * int64_t{Arg_Round(argc, args, 1)})
DATE_INC(F_DateIncDay, tm_mday, Arg_Trunc(argc, args, 1))
DATE_INC(F_DateIncHour, tm_hour, Arg_Round(argc, args, 1))
DATE_INC(F_DateIncMinute, tm_min, Arg_Round(argc, args, 1))
DATE_INC(F_DateIncSecond, tm_sec, Arg_Round(argc, args, 1))
DATE_PART(F_DateGetYear, t.tm_year + 1900)
DATE_PART(F_DateGetMonth, t.tm_mon + 1)
DATE_PART(F_DateGetWeek, t.tm_yday / 7)
DATE_PART(F_DateGetDay, t.tm_mday)
DATE_PART(F_DateGetHour, t.tm_hour)
DATE_PART(F_DateGetMinute, t.tm_min)
DATE_PART(F_DateGetSecond, t.tm_sec)
DATE_PART(F_DateGetWeekday, t.tm_wday)
// Day of year passes the day of month plus one, so that 1 January gives 1.
DATE_PART(F_DateGetDayOfYear, static_cast<double>(SecondOfYear(t, 1) / 86400))
DATE_PART(F_DateGetHourOfYear, static_cast<double>(SecondOfYear(t, 0) / 3600))
DATE_PART(F_DateGetMinuteOfYear, static_cast<double>(SecondOfYear(t, 0) / 60))
DATE_PART(F_DateGetSecondOfYear, static_cast<double>(SecondOfYear(t, 0)))
DATE_SPAN(F_DateYearSpan, 0.0027378507871321013)
DATE_SPAN(F_DateMonthSpan, 0.03285420944558522)
DATE_SPAN(F_DateWeekSpan, 0.14285714285714285)
DATE_SPAN(F_DateDaySpan, 1.0)
DATE_SPAN(F_DateHourSpan, 24.0)
DATE_SPAN(F_DateMinuteSpan, 1440.0)
DATE_SPAN(F_DateSecondSpan, 86400.0)
DATE_REAL(F_DateCompareDateTime, Compare(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1)))
DATE_REAL(F_DateCompareDate, Compare(std::trunc(Arg_Real(argc, args, 0)), std::trunc(Arg_Real(argc, args, 1))))
DATE_REAL(F_DateCompareTime, Compare(Fraction(Arg_Real(argc, args, 0)), Fraction(Arg_Real(argc, args, 1))))
DATE_REAL(F_DateDateOf, std::trunc(Arg_Real(argc, args, 0)))
DATE_REAL(F_DateTimeOf, Fraction(Arg_Real(argc, args, 0)))
DATE_TEXT(F_DateDateTimeString, "%d/%m/%Y %H:%M:%S")
DATE_TEXT(F_DateDateString, "%d/%m/%Y")
DATE_TEXT(F_DateTimeString, "%H:%M:%S")
DATE_PART(F_DateDaysInMonth, DaysInMonth(t.tm_mon + 1, t.tm_year + 1900LL))
DATE_PART(F_DateDaysInYear, is_leap_year(t.tm_year + 1900LL) ? 366 : 365)
DATE_PART(F_DateLeapYear, is_leap_year(t.tm_year + 1900LL) ? 1 : 0)
DATE_PART(F_DateIsToday, IsToday(t))

#undef DATE_TEXT
#undef DATE_SPAN
#undef DATE_INC
#undef DATE_PART
#undef DATE_REAL

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kDateFunctions[] = {
    {"date_current_datetime", F_DateCurrentDateTime, 0},
    {"date_current_date", F_DateCurrentDate, 0},
    {"date_current_time", F_DateCurrentTime, 0},
    {"date_create_datetime", F_DateCreateDateTime, 6},
    {"date_create_date", F_DateCreateDate, 3},
    {"date_create_time", F_DateCreateTime, 3},
    {"date_valid_datetime", F_DateValidDateTime, 6},
    {"date_valid_date", F_DateValidDate, 3},
    {"date_valid_time", F_DateValidTime, 3},
    {"date_inc_year", F_DateIncYear, 2},
    {"date_inc_month", F_DateIncMonth, 2},
    {"date_inc_week", F_DateIncWeek, 2},
    {"date_inc_day", F_DateIncDay, 2},
    {"date_inc_hour", F_DateIncHour, 2},
    {"date_inc_minute", F_DateIncMinute, 2},
    {"date_inc_second", F_DateIncSecond, 2},
    {"date_get_year", F_DateGetYear, 1},
    {"date_get_month", F_DateGetMonth, 1},
    {"date_get_week", F_DateGetWeek, 1},
    {"date_get_day", F_DateGetDay, 1},
    {"date_get_hour", F_DateGetHour, 1},
    {"date_get_minute", F_DateGetMinute, 1},
    {"date_get_second", F_DateGetSecond, 1},
    {"date_get_weekday", F_DateGetWeekday, 1},
    {"date_get_day_of_year", F_DateGetDayOfYear, 1},
    {"date_get_hour_of_year", F_DateGetHourOfYear, 1},
    {"date_get_minute_of_year", F_DateGetMinuteOfYear, 1},
    {"date_get_second_of_year", F_DateGetSecondOfYear, 1},
    {"date_year_span", F_DateYearSpan, 2},
    {"date_month_span", F_DateMonthSpan, 2},
    {"date_week_span", F_DateWeekSpan, 2},
    {"date_day_span", F_DateDaySpan, 2},
    {"date_hour_span", F_DateHourSpan, 2},
    {"date_minute_span", F_DateMinuteSpan, 2},
    {"date_second_span", F_DateSecondSpan, 2},
    {"date_compare_datetime", F_DateCompareDateTime, 2},
    {"date_compare_date", F_DateCompareDate, 2},
    {"date_compare_time", F_DateCompareTime, 2},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_datetime_string", F_DateDateTimeString, 1},
    {"date_date_string", F_DateDateString, 1},
    {"date_time_string", F_DateTimeString, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
};

}  // namespace

void InitDateFunctions() { Function_Add_Table(kDateFunctions); }

// Half a second is added so that converting back lands inside the second.
double Date_FromSeconds(int64_t seconds) { return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + kEpochDay; }

// Every date-time, 1970-01-01 included, converts through its distance from
// the epoch day. Flooring (not truncating) keeps times before 1970 in the
// second they lie in.
int64_t Date_ToSeconds(double datetime)
{
    // The half second from Date_FromSeconds shows its use here: second 0 comes back as about 0.5
    // and floors to 0, second -1 comes back as about -0.5 and floors to -1, where truncation would
    // give 0.
    double seconds = std::floor((datetime - kEpochDay) * kSecondsPerDay);
    // Far beyond any year the C library splits; such values read as unrepresentable.
    constexpr double kLimit = 1e17;
    // Negated so that a NaN is caught too. Past this test the value fits int64_t; converting a
    // real outside that range would be undefined.
    if (!(seconds > -kLimit && seconds < kLimit)) return kUnrepresentable;
    return static_cast<int64_t>(seconds);
}
