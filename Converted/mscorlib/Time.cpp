// Hand-written bodies of System.Decimal (over the runtime's decimal calls),
// System.DateTime and the local time zone (over the clock and time-zone calls).

#include <cmath>
#include <cstdio>
#include <string>

#include "libtarvic/icalls/mscorlib/System/Decimal.h"
#include "libtarvic/include/vm/Array.h"
#include "CoreInternalCalls.h"
#include "CoreSupport.h"
#include "Runtime/Math/FloatConversion.h"
#include "tarvic-program.h"

namespace
{
namespace calls = tarvic::icalls::mscorlib::System;

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000;
constexpr int64_t kMaxTicks = 3155378975999999999;

[[noreturn]] void RaiseDecimalOverflow()
{
    corelib::Raise("OverflowException", "Value was either too large or too small for a Decimal.");
}

// The runtime's decimal record has the managed struct's layout.
calls::DecimalValue* AsValue(System_Decimal* value)
{
    return reinterpret_cast<calls::DecimalValue*>(value);
}

void DecimalFromFloat(System_Decimal* self, float value)
{
    // A binary exponent above 96 (2^96 and beyond, the infinities and NaN) does
    // not fit the 96-bit mantissa, whatever the rounded text would say.
    if (!std::isfinite(value) || std::fabs(value) >= 0x1p96f)
        RaiseDecimalOverflow();
    // d.dddddde[+-]x: the 7 significant digits of the invariant text.
    char text[32];
    std::snprintf(text, sizeof text, "%.6e", double(value));
    const bool negative = text[0] == '-';
    const char* at = text + (negative ? 1 : 0);
    std::u16string digits;
    for (; *at != 'e'; ++at)
        if (*at >= '0' && *at <= '9')
            digits += char16_t(*at);
    const int exponent = std::atoi(at + 1);
    while (digits.size() > 1 && digits.back() == u'0')
        digits.pop_back();
    int32_t point = exponent + 1; // digits before the decimal point
    if (point < 0)
    {
        digits.insert(0, size_t(-point), u'0');
        point = 0;
    }
    if (point > int32_t(digits.size()))
        digits.append(size_t(point) - digits.size(), u'0');
    *AsValue(self) = {};
    if (digits == u"0")
        return;
    const int32_t status = calls::Decimal::StringToDecimal(AsValue(self), digits.data(), int32_t(digits.size()), point, negative ? 1 : 0);
    if (status != calls::kDecimalSuccess)
        RaiseDecimalOverflow();
}

// Days since 0001-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 306; // 306: 0000-03-01 to 0001-01-01
}

void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    days += 306;
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

System_DateTime FromTicks(int64_t ticks)
{
    System_DateTime time{};
    time.ticks = ticks;
    return time;
}
} // namespace

// Decimal ---------------------------------------------------------------------------

TV_BODY(System_Decimal_ctor_Single)
{
    (void)method;
    DecimalFromFloat(self, value);
}

TV_BODY(System_Decimal_ctor_Int32)
{
    (void)method;
    *AsValue(self) = {};
    AsValue(self)->flags = value < 0 ? 0x80000000u : 0;
    AsValue(self)->lo64 = value < 0 ? uint64_t(-int64_t(value)) : uint64_t(value);
}

TV_BODY(System_Decimal_op_Explicit_Decimal)
{
    (void)method;
    return calls::Decimal::DecimalToDouble(AsValue(&value));
}

TV_BODY(System_Decimal_op_Explicit_Single)
{
    (void)method;
    System_Decimal result{};
    DecimalFromFloat(&result, value);
    return result;
}

TV_BODY(System_Decimal_ToString)
{
    (void)method;
    const calls::DecimalValue& d = *AsValue(self);
    unsigned __int128 coefficient = (static_cast<unsigned __int128>(d.hi32) << 64) | d.lo64;
    std::string digits;
    do
    {
        digits.insert(digits.begin(), char('0' + int(coefficient % 10)));
        coefficient /= 10;
    } while (coefficient != 0);
    const size_t scale = (d.flags >> 16) & 0xFF;
    if (scale > 0)
    {
        if (digits.size() <= scale)
            digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, ".");
    }
    if ((d.flags & 0x80000000u) != 0)
        digits.insert(0, "-");
    return corelib::NewString(std::string_view(digits));
}

// DateTime --------------------------------------------------------------------------

TV_BODY(System_DateTime_ctor_Int64)
{
    (void)method;
    if (ticks < 0 || ticks > kMaxTicks)
        corelib::RaiseArgumentOutOfRange("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    self->ticks = ticks;
}

TV_BODY(System_DateTime_ctor_Int32_Int32_Int32)
{
    (void)method;
    static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0))
        corelib::RaiseArgumentOutOfRange("", "Year, Month, and Day parameters describe an un-representable DateTime.");
    self->ticks = DaysFromCivil(year, month, day) * kTicksPerDay;
}

TV_BODY(System_DateTime_get_MinValue)
{
    (void)method;
    return FromTicks(0);
}

TV_BODY(System_DateTime_get_Ticks)
{
    (void)method;
    return self->ticks;
}

TV_BODY(System_DateTime_get_UtcNow)
{
    (void)method;
    return FromTicks(calls::DateTime::GetNow());
}

TV_BODY(System_DateTime_get_Now)
{
    TV_METHOD_INIT(System_DateTime_get_Now);
    (void)method;
    const int64_t utc = calls::DateTime::GetNow();
    auto* zone = reinterpret_cast<System_CurrentSystemTimeZone*>(tarvic::vm::Object::New(TV_CLASS(System.CurrentSystemTimeZone)));
    // The offset of the UTC time serves for the local one but near a change.
    const int64_t offset =
        System_CurrentSystemTimeZone_GetUtcOffsetTicks(zone, utc, TV_METHOD(System.CurrentSystemTimeZone::GetUtcOffsetTicks(System.Int64)));
    return FromTicks(utc + offset);
}

TV_BODY(System_DateTime_AddSeconds)
{
    (void)method;
    const double milliseconds = value * 1000.0 + (value >= 0 ? 0.5 : -0.5);
    if (!(milliseconds > -315537897600000.0 && milliseconds < 315537897600000.0))
        corelib::RaiseArgumentOutOfRange("value", "Value to add was out of range.");
    const int64_t ticks = self->ticks + korva::SaturateToInt64(milliseconds) * 10000;
    if (ticks < 0 || ticks > kMaxTicks)
        corelib::RaiseArgumentOutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
    return FromTicks(ticks);
}

TV_BODY(System_DateTime_ToString)
{
    (void)method;
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    CivilFromDays(self->ticks / kTicksPerDay, year, month, day);
    const int64_t seconds = (self->ticks % kTicksPerDay) / kTicksPerSecond;
    // Room for every value the int conversions could give, not only valid dates, so the text is never cut.
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", int(month), int(day), int(year), int(seconds / 3600),
                  int(seconds / 60 % 60), int(seconds % 60));
    return corelib::NewString(std::string_view(text));
}

// Time zones ------------------------------------------------------------------------

TV_BODY(System_TimeZone_ctor)
{
    TV_METHOD_INIT(System_TimeZone_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(System_TimeZone_get_CurrentTimeZone)
{
    TV_METHOD_INIT(System_TimeZone_get_CurrentTimeZone);
    (void)method;
    auto* zone = reinterpret_cast<System_CurrentSystemTimeZone*>(tarvic::vm::Object::New(TV_CLASS(System.CurrentSystemTimeZone)));
    System_CurrentSystemTimeZone_ctor(zone, TV_METHOD(System.CurrentSystemTimeZone::.ctor()));
    return reinterpret_cast<System_TimeZone*>(zone);
}

TV_BODY(System_CurrentSystemTimeZone_ctor)
{
    TV_METHOD_INIT(System_CurrentSystemTimeZone_ctor);
    (void)method;
    System_TimeZone_ctor(reinterpret_cast<System_TimeZone*>(self), TV_METHOD(System.TimeZone::.ctor()));
}

// The year's rules: {daylight start, daylight end, UTC offset, daylight delta}.
TV_BODY(System_CurrentSystemTimeZone_GetUtcOffsetTicks)
{
    (void)method;
    (void)self;
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    CivilFromDays(localTicks / kTicksPerDay, year, month, day);
    TarvicArray* data = nullptr;
    TarvicArray* names = nullptr;
    if (!calls::CurrentSystemTimeZone::GetTimeZoneData(int32_t(year), &data, &names) || data == nullptr ||
        tarvic::vm::Array::GetLength(data) < 4)
        return 0;
    const auto* rules = reinterpret_cast<const int64_t*>(tarvic::vm::Array::GetFirstElementAddress(data));
    const bool daylight = rules[3] != 0 && localTicks >= rules[0] && localTicks < rules[1];
    return rules[2] + (daylight ? rules[3] : 0);
}

TV_BODY(System_CurrentSystemTimeZone_ToUniversalTime)
{
    TV_METHOD_INIT(System_CurrentSystemTimeZone_ToUniversalTime);
    (void)method;
    const int64_t offset = System_CurrentSystemTimeZone_GetUtcOffsetTicks(
        self, time.ticks, TV_METHOD(System.CurrentSystemTimeZone::GetUtcOffsetTicks(System.Int64)));
    const int64_t ticks = time.ticks - offset;
    return FromTicks(ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks);
}

TV_BODY(System_CurrentSystemTimeZone_ToLocalTime)
{
    TV_METHOD_INIT(System_CurrentSystemTimeZone_ToLocalTime);
    (void)method;
    const int64_t offset = System_CurrentSystemTimeZone_GetUtcOffsetTicks(
        self, time.ticks, TV_METHOD(System.CurrentSystemTimeZone::GetUtcOffsetTicks(System.Int64)));
    const int64_t ticks = time.ticks + offset;
    return FromTicks(ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks);
}
