// Placeholder logging until the log dispatch lands.
#include "Runtime/Logging/LogAssert.h"

#include <cstdarg>
#include <cstdio>

void LogMessage(const char* message, int32_t, const char*, int32_t, uint32_t, int32_t, uint32_t, uint64_t)
{
    fprintf(stdout, "%s\n", message);
    // Flushed on each call, so the line has left the stdio buffer even if the process stops
    // abruptly right afterwards.
    fflush(stdout);
}

void LogMessageOnce(const EngineString& message, uint32_t mode, int32_t instanceID)
{
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID);
}

void PrintConsole(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vfprintf(stdout, format, ap);
    va_end(ap);
    // Flushed after va_end, since the arguments are already consumed.
    fflush(stdout);
}
