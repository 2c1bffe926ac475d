// Internal call of KorvaEngine.UnhandledExceptionHandler: the last resort after
// the managed handler has reported an unhandled exception.

#include "Runtime/Services/Shell.h"
#include "Runtime/Threads/Thread.h"

namespace korva::icalls::KorvaEngine::UnhandledExceptionHandler
{
// The main thread cannot go on past an exception nothing caught, so the
// process ends there and the crash reporter sees the state as it is; another
// thread's end is the runtime's business.
void NativeUnhandledExceptionHandler()
{
    if (!::Thread::CurrentThreadIsMainThread())
        return;
    KorvaForceCrash();
}
} // namespace korva::icalls::KorvaEngine::UnhandledExceptionHandler
