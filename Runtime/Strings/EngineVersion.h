#pragma once

#include <cstdint>

// An engine version such as "5.5.1p1": major, minor, fix, release type (0 alpha
// "a", 1 beta "b", 2 final "f", 3 patch "p", 4 experimental "x") and release number.
struct EngineVersion
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t fix = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;
};

// Field by field in order; the first pair that differs decides.
bool operator<(const EngineVersion& a, const EngineVersion& b);

// Zeroes the record, then reads the fields in order; the first malformed byte
// logs an error and leaves the fields read so far. "x" ends the parse at once.
void ParseEngineVersion(EngineVersion& version, const char* text);
