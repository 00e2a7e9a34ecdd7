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

constexpr double kEpochDay = 25569.0;  // 1970-01-01 00:00 UTC
constexpr double kSecondsPerDay = 86400.0;
// Seconds that stand for a date-time the C library cannot split.
constexpr int64_t kUnrepresentable = INT32_MIN;

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool IsLeapYear(double year)
{
    return std::fmod(year, 4.0) == 0.0 && (std::fmod(year, 100.0) != 0.0 || std::fmod(year, 400.0) == 0.0);
}

int DaysInMonth(int month, int64_t year)
{
    return month == 2 && is_leap_year(year) ? 29 : kMonthDays[month - 1];
}

bool date_is_valid(double day, double month, double year)
{
    if (!(year >= 0.0) || !(month >= 1.0 && month <= 12.0) || !(day >= 1.0))
        return false;
    int m = static_cast<int>(month);
    double length = m == 2 && IsLeapYear(year) ? 29 : kMonthDays[m - 1];
    return day <= length;
}

bool time_is_valid(double hour, double minute, double second)
{
    return hour >= 0.0 && hour <= 23.0 && minute >= 0.0 && minute <= 59.0 && second >= 0.0 && second <= 59.0;
}

int64_t GetSecondOfYear(int64_t year, int month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    int64_t days = day;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(m, year);
    return days * 86400 + hour * 3600 + minute * 60 + second - 86400;
}

// A field value of the C time record: out-of-range counts are clamped so the
// library reports them as unrepresentable instead of overflowing.
int Field(int64_t value)
{
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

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
    parts.*field = Field(static_cast<int64_t>(parts.*field) + count);
    return Date_FromSeconds(static_cast<int64_t>(timegm(&parts)));
}

int64_t Rounded(int argc, RValue* args, int i)
{
    return Round_Int32(Arg_Real(argc, args, i));
}

int64_t Truncated(int argc, RValue* args, int i)
{
    return Trunc_Int32(Arg_Real(argc, args, i));
}

// The validity tests need exact counts of whole-number reals.
bool WholeReals(int argc, RValue* args, int wanted)
{
    if (argc != wanted)
        return false;
    for (int i = 0; i < argc; ++i) {
        if (args[i].IsString())
            return false;
        double x = args[i].GetReal();
        if (!(x - std::trunc(x) == 0.0))
            return false;
    }
    return true;
}

int Compare(double a, double b)
{
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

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

double Now()
{
    return Date_FromSeconds(static_cast<int64_t>(time(nullptr)));
}

#define DATE_FN(expr) [](RValue& result, CInstance*, CInstance*, int argc, RValue* args) { result.SetReal(expr); }
#define DATE_PART(expr)                                                     \
    [](RValue& result, CInstance*, CInstance*, int argc, RValue* args) {    \
        std::tm t = LocalParts(Arg_Real(argc, args, 0));                         \
        result.SetReal(expr);                                               \
    }
#define DATE_INC(field, count) DATE_FN(Increment(Arg_Real(argc, args, 0), &std::tm::field, count))
#define DATE_SPAN(factor) DATE_FN(std::fabs(Arg_Real(argc, args, 0) - Arg_Real(argc, args, 1)) * (factor))
#define DATE_TEXT(format)                                                   \
    [](RValue& result, CInstance*, CInstance*, int argc, RValue* args) {    \
        SetFormatted(result, Arg_Real(argc, args, 0), format);                   \
    }

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kDateFunctions[] = {
    {"date_current_datetime", DATE_FN(Now()), 0},
    {"date_current_date", DATE_FN(Now()), 0},
    {"date_current_time", DATE_FN(Now()), 0},
    {"date_create_datetime",
     DATE_FN(MakeLocal(std::max<int64_t>(Rounded(argc, args, 0) - 1900, 0), Truncated(argc, args, 1) - 1,
                       Truncated(argc, args, 2), Truncated(argc, args, 3), Truncated(argc, args, 4),
                       Truncated(argc, args, 5))),
     6},
    {"date_create_date",
     DATE_FN(MakeLocal(Rounded(argc, args, 0) - 1900, Rounded(argc, args, 1) - 1, Rounded(argc, args, 2), 0, 0, 0)),
     3},
    {"date_create_time",
     DATE_FN(MakeLocal(0, 0, 0, Rounded(argc, args, 0), Rounded(argc, args, 1), Rounded(argc, args, 2))), 3},
    {"date_valid_datetime",
     DATE_FN(WholeReals(argc, args, 6) && date_is_valid(Arg_Real(argc, args, 2), Arg_Real(argc, args, 1), Arg_Real(argc, args, 0)) &&
             time_is_valid(Arg_Real(argc, args, 3), Arg_Real(argc, args, 4), Arg_Real(argc, args, 5))),
     6},
    {"date_valid_date",
     DATE_FN(WholeReals(argc, args, 3) && date_is_valid(Arg_Real(argc, args, 2), Arg_Real(argc, args, 1), Arg_Real(argc, args, 0))),
     3},
    {"date_valid_time",
     DATE_FN(WholeReals(argc, args, 3) && time_is_valid(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2))),
     3},
    {"date_inc_year", DATE_INC(tm_year, Rounded(argc, args, 1)), 2},
    {"date_inc_month", DATE_INC(tm_mon, Rounded(argc, args, 1)), 2},
    {"date_inc_week", DATE_INC(tm_mday, 7 * Rounded(argc, args, 1)), 2},
    {"date_inc_day", DATE_INC(tm_mday, Truncated(argc, args, 1)), 2},
    {"date_inc_hour", DATE_INC(tm_hour, Rounded(argc, args, 1)), 2},
    {"date_inc_minute", DATE_INC(tm_min, Rounded(argc, args, 1)), 2},
    {"date_inc_second", DATE_INC(tm_sec, Rounded(argc, args, 1)), 2},
    {"date_get_year", DATE_PART(t.tm_year + 1900), 1},
    {"date_get_month", DATE_PART(t.tm_mon + 1), 1},
    {"date_get_week", DATE_PART(t.tm_yday / 7), 1},
    {"date_get_day", DATE_PART(t.tm_mday), 1},
    {"date_get_hour", DATE_PART(t.tm_hour), 1},
    {"date_get_minute", DATE_PART(t.tm_min), 1},
    {"date_get_second", DATE_PART(t.tm_sec), 1},
    {"date_get_weekday", DATE_PART(t.tm_wday), 1},
    {"date_get_day_of_year",
     DATE_PART(static_cast<double>(
         GetSecondOfYear(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday + 1, t.tm_hour, t.tm_min, t.tm_sec) / 86400)),
     1},
    {"date_get_hour_of_year",
     DATE_PART(static_cast<double>(
         GetSecondOfYear(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec) / 3600)),
     1},
    {"date_get_minute_of_year",
     DATE_PART(static_cast<double>(
         GetSecondOfYear(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec) / 60)),
     1},
    {"date_get_second_of_year",
     DATE_PART(static_cast<double>(
         GetSecondOfYear(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec))),
     1},
    {"date_year_span", DATE_SPAN(0.0027378507871321013), 2},
    {"date_month_span", DATE_SPAN(0.03285420944558522), 2},
    {"date_week_span", DATE_SPAN(0.14285714285714285), 2},
    {"date_day_span", DATE_SPAN(1.0), 2},
    {"date_hour_span", DATE_SPAN(24.0), 2},
    {"date_minute_span", DATE_SPAN(1440.0), 2},
    {"date_second_span", DATE_SPAN(86400.0), 2},
    {"date_compare_datetime", DATE_FN(Compare(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1))), 2},
    {"date_compare_date", DATE_FN(Compare(std::trunc(Arg_Real(argc, args, 0)), std::trunc(Arg_Real(argc, args, 1)))), 2},
    {"date_compare_time", DATE_FN(Compare(Fraction(Arg_Real(argc, args, 0)), Fraction(Arg_Real(argc, args, 1)))), 2},
    {"date_date_of", DATE_FN(std::trunc(Arg_Real(argc, args, 0))), 1},
    {"date_time_of", DATE_FN(Fraction(Arg_Real(argc, args, 0))), 1},
    {"date_datetime_string", DATE_TEXT("%d/%m/%Y %H:%M:%S"), 1},
    {"date_date_string", DATE_TEXT("%d/%m/%Y"), 1},
    {"date_time_string", DATE_TEXT("%H:%M:%S"), 1},
    {"date_days_in_month", DATE_PART(DaysInMonth(t.tm_mon + 1, t.tm_year + 1900LL)), 1},
    {"date_days_in_year", DATE_PART(is_leap_year(t.tm_year + 1900LL) ? 366 : 365), 1},
    {"date_leap_year", DATE_PART(is_leap_year(t.tm_year + 1900LL) ? 1 : 0), 1},
    {"date_is_today",
     DATE_PART([&t] {
         std::tm today = TodayParts();
         return t.tm_year == today.tm_year && t.tm_mon == today.tm_mon && t.tm_yday == today.tm_yday;
     }()),
     1},
};

#undef DATE_TEXT
#undef DATE_SPAN
#undef DATE_INC
#undef DATE_PART
#undef DATE_FN

}  // namespace

void AddDateFunctions()
{
    Function_Add_Table(kDateFunctions);
}

// Half a second is added so that converting back lands inside the second.
double Date_FromSeconds(int64_t seconds)
{
    return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + kEpochDay;
}

// Every date-time, 1970-01-01 included, converts through its distance from
// the epoch day. Flooring (not truncating) keeps times before 1970 in the
// second they lie in.
int64_t Date_ToSeconds(double datetime)
{
    double seconds = std::floor((datetime - kEpochDay) * kSecondsPerDay);
    // Far beyond any year the C library splits; such values read as unrepresentable.
    constexpr double kLimit = 1e17;
    if (!(seconds > -kLimit && seconds < kLimit))
        return kUnrepresentable;
    return static_cast<int64_t>(seconds);
}
