#pragma once

#include <cstdint>

// The type of a log entry, derived from its mode word; 5 is plain console output.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypePlain = 5,
    kLogTypeCount = 6,
};
