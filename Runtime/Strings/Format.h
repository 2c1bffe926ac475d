#pragma once

#include <cstdarg>
#include <cstddef>

#include "Runtime/Strings/EngineString.h"

// printf-style formatting into a new engine string through a 10240-byte buffer;
// longer results are cut to 10239 characters.
EngineString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString VFormat(const char* format, va_list arguments);

// Formatting into a caller's buffer, for places where nothing may be allocated.
// Returns vsnprintf's own result (the length the whole text would have).
int FormatBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatBuffer(char* buffer, size_t size, const char* format, va_list arguments);
