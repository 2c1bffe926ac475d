#pragma once

// Checks of internal invariants. They are on in debug and test builds and
// compile to nothing in release builds (NDEBUG); defining KORVA_ASSERTS_ENABLED
// to 0 or 1 overrides that. A failed check reports the condition, file and line
// through the engine's log and stops the program. Outside input is never
// checked this way: at those boundaries the code logs and returns a safe value.
#if !defined(KORVA_ASSERTS_ENABLED)
#if defined(NDEBUG)
#define KORVA_ASSERTS_ENABLED 0
#else
#define KORVA_ASSERTS_ENABLED 1
#endif
#endif

namespace AssertDetail
{
// Logs "Assertion failed: ..." as an assert entry with the file and line, repeats
// it on standard error (the log may be hooked away), then aborts.
[[noreturn]] void Fail(const char* condition, const char* message, const char* file, int line);
bool CurrentThreadIsMainThread();
// Logs "Function %s may only be called from main thread!", then stops the
// program unless the main-thread check is bypassed.
void MainThreadCheckFailed(const char* function, const char* file, int line);
} // namespace AssertDetail

#if KORVA_ASSERTS_ENABLED
#define KORVA_ASSERT(condition)                                                                                                            \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!(condition))                                                                                                                  \
            ::AssertDetail::Fail(#condition, nullptr, __FILE__, __LINE__);                                                                 \
    } while (0)
#define KORVA_ASSERT_MSG(condition, message)                                                                                               \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!(condition))                                                                                                                  \
            ::AssertDetail::Fail(#condition, (message), __FILE__, __LINE__);                                                               \
    } while (0)
// For functions that only the main thread (Thread::InitMainThreadID) may call;
// the report names the calling function by its full signature.
#define KORVA_ASSERT_MAIN_THREAD()                                                                                                         \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!::AssertDetail::CurrentThreadIsMainThread())                                                                                  \
            ::AssertDetail::MainThreadCheckFailed(__PRETTY_FUNCTION__, __FILE__, __LINE__);                                                \
    } while (0)
#else
// Not evaluated, but still compiled, so a release build sees the same names.
#define KORVA_ASSERT(condition)                                                                                                            \
    do                                                                                                                                     \
    {                                                                                                                                      \
        (void)sizeof(!(condition));                                                                                                        \
    } while (0)
#define KORVA_ASSERT_MSG(condition, message)                                                                                               \
    do                                                                                                                                     \
    {                                                                                                                                      \
        (void)sizeof(!(condition));                                                                                                        \
        (void)sizeof(message);                                                                                                             \
    } while (0)
#define KORVA_ASSERT_MAIN_THREAD()                                                                                                         \
    do                                                                                                                                     \
    {                                                                                                                                      \
    } while (0)
#endif
