/*
 * Formats printf-style text into new strings or a caller's buffer, and renders byte counts for
 * reports. The string forms write to a stack buffer first and copy from it, giving an empty string
 * when vsnprintf fails. The buffer forms hand back vsnprintf's result unchanged.
 */
#include "Runtime/Strings/Format.h"

#include <cstdio>

namespace
{
// Every formatted text goes through a stack buffer of this size, so a text is
// cut to one byte less than it.
constexpr size_t kFormatBufferSize = 10240;
} // namespace

// Uses up the argument list: afterwards the caller may only call va_end on it.
EngineString VFormat(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    if (vsnprintf(buffer, sizeof(buffer), format, arguments) < 0)
        buffer[0] = '\0';
    return EngineString(buffer);
}

EngineString Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = VFormat(format, arguments);
    va_end(arguments);
    return result;
}

int VFormatBuffer(char* buffer, size_t size, const char* format, va_list arguments)
{
    return vsnprintf(buffer, size, format, arguments);
}

int FormatBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

TempAllocString FormatEngineString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    if (VFormatBuffer(buffer, sizeof(buffer), format, arguments) < 0)
        buffer[0] = '\0';
    va_end(arguments);
    return TempAllocString(buffer);
}

TempAllocString FormatBytes(int64_t count)
{
    if (count < 0)
        return TempAllocString("Unknown");
    if (count < 512)
        return FormatEngineString("%lld B", static_cast<long long>(count));
    if (count < 524288)
        return FormatEngineString("%01.1f KB", static_cast<double>(count) * (1.0 / 1024.0));
    // The integer division drops what is below one KB before scaling: 1572864 bytes become 1536,
    // then "1.5 MB".
    if (count < 536870912)
        return FormatEngineString("%01.1f MB", static_cast<double>(count / 1024) * (1.0 / 1024.0));
    // Whole megabytes only, so the smallest count here, 536870912, becomes 512 and prints as "0.50
    // GB".
    return FormatEngineString("%01.2f GB", static_cast<double>(count / 1048576) * (1.0 / 1024.0));
}
