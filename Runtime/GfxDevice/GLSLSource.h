#pragma once

#include <cstddef>
#include <string_view>

#include "Runtime/Strings/EngineString.h"

// The bodies of every "#ifdef <name>" ... matching "#endif" block of a combined
// shader source (nested "#if" blocks stay inside); with a remainder, also the
// source without those blocks. The source is read by its length.
EngineString WrapGLSLInIfdef(std::string_view name, std::string_view source, EngineString* remainder);

// True when the name ends with "[0]" (names of at least 4 characters) or the
// array size is above 1; the "[0]" ending is reported on its own.
bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool* endsWithIndexZero);

// A copy with a to z upper-cased; other bytes unchanged.
EngineString ToUpper(std::string_view text);
