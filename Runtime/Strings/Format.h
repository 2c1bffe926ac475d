#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// printf-style formatting into a new engine string through a 10240-byte buffer;
// longer results are cut to 10239 characters.
EngineString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString VFormat(const char* format, va_list arguments);

// Formatting into a caller's buffer, for places where nothing may be allocated.
// Returns vsnprintf's own result (the length the whole text would have).
int FormatBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatBuffer(char* buffer, size_t size, const char* format, va_list arguments);

// A string whose storage stays under the temporary label; the report texts of
// memory statistics are built in it.
using TempAllocString = LabelledEngineString<MemLabel::TempAlloc>;

// Formatting like Format, into a string under the label TempAlloc.
TempAllocString FormatEngineString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A byte count for memory reports: "Unknown" below 0, bytes up to 511, then KB,
// MB and GB from half a unit on ("0.5 KB" for 512 bytes).
TempAllocString FormatBytes(int64_t count);
