/*
 * Reports a failed check and stops the program. A failed condition is formatted once, logged,
 * repeated on standard error and ends in abort. A call from the wrong thread is logged as an error
 * first, then takes the same path unless the check is bypassed.
 */
#include "Runtime/Logging/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Thread.h"

namespace AssertDetail
{
void Fail(const char* condition, const char* message, const char* file, int line)
{
    // A stack buffer: the failure may be the allocator's own.
    char text[1024];
    if (message != nullptr)
        FormatBuffer(text, sizeof(text), "Assertion failed: %s (%s)", message, condition);
    else
        FormatBuffer(text, sizeof(text), "Assertion failed: %s", condition);
    LogMessage(text, 0, file, line, kLogAssert);
    fprintf(stderr, "%s (Filename: %s Line: %i)\n", text, file, line);
    fflush(stderr);
    abort();
}

bool CurrentThreadIsMainThread()
{
    return Thread::CurrentThreadIsMainThread();
}

void MainThreadCheckFailed(const char* function, const char* file, int line)
{
    char text[1024];
    FormatBuffer(text, sizeof(text), "Function %s may only be called from main thread!", function);
    LogMessage(text, 0, file, line, kLogError);
    // The text just logged becomes the assertion's message; with the bypass on, the error entry is
    // all that happens.
    if (!IsMainThreadCheckBypassed())
        Fail("Thread::CurrentThreadIsMainThread()", text, file, line);
}
} // namespace AssertDetail
