/*
 * Serves the managed clock and time-zone queries from the os layer. The clock calls pass its 100
 * ns tick counts through unchanged. The time-zone call stores two new managed arrays first, lets
 * the os layer fill plain locals, and copies those into the arrays only on success.
 */
#include "libtarvic/icalls/mscorlib/System/DateTime.h"

#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/String.h"
#include "os/Time.h"

namespace tarvic::icalls::mscorlib::System
{
int64_t DateTime::GetNow()
{
    return os::Time::GetTicks100NanosecondsDateTime();
}

int64_t DateTime::GetTimeMonotonic()
{
    return os::Time::GetTicks100NanosecondsMonotonic();
}

bool CurrentSystemTimeZone::GetTimeZoneData(int32_t year, TarvicArray** data, TarvicArray** names)
{
    // Both pointers are checked before either is written, so a null names leaves *data as it was.
    if (data == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("data"));
    if (names == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("names"));
    *data = vm::Array::New(vm::g_CoreClasses.int64Class, 4);
    *names = vm::Array::New(vm::g_CoreClasses.stringClass, 2);

    int64_t values[4] = {0, 0, 0, 0};
    std::string zoneNames[2];
    // The arrays are already stored here, so returning false still replaces whatever the caller's
    // pointers held.
    if (!os::TimeZone::GetTimeZoneData(year, values, zoneNames))
        return false;
    auto* ticks = reinterpret_cast<int64_t*>(vm::Array::GetFirstElementAddress(*data));
    auto** strings = reinterpret_cast<TarvicString**>(vm::Array::GetFirstElementAddress(*names));
    for (int i = 0; i < 4; ++i)
        ticks[i] = values[i];
    for (int i = 0; i < 2; ++i)
        strings[i] = vm::String::New(zoneNames[i].c_str());
    return true;
}
} // namespace tarvic::icalls::mscorlib::System
