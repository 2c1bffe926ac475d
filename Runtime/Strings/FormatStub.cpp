// Placeholder formatting until the string helpers land.
#include "Runtime/Strings/Format.h"

#include <cstdio>

// Provides printf-style formatting as thin wrappers over vsnprintf. Format passes its arguments to
// VFormat, which writes to a 10240-byte stack buffer and copies the text into a string; the buffer
// functions write directly to the caller's memory.
EngineString VFormat(const char* format, va_list arguments)
{
    char buffer[10240];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    return EngineString(buffer);
}

EngineString Format(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    EngineString s = VFormat(format, ap);
    va_end(ap);
    return s;
}

int VFormatBuffer(char* buffer, size_t size, const char* format, va_list arguments) { return vsnprintf(buffer, size, format, arguments); }

int FormatBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = vsnprintf(buffer, size, format, ap);
    va_end(ap);
    return r;
}
