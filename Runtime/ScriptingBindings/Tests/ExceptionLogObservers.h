#pragma once

// The exceptions the engine logs, seen on their way out of the module through
// --wrap=_Z21LogScriptingExceptionP12TarvicObjectiPKc. The module's test
// programs share one executable and so one wrap: it hands each exception to
// every observer the programs' files added, then to the engine's function.
// Include it in any source of a test program that links with the wrap.

#include <cstdint>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace module_bindings_testing
{
using ExceptionLogObserver = void (*)(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix);

inline std::vector<ExceptionLogObserver>& ExceptionLogObservers()
{
    static std::vector<ExceptionLogObserver> s_Observers;
    return s_Observers;
}

// For a file-scope initialiser: true.
inline bool AddExceptionLogObserver(ExceptionLogObserver observer)
{
    ExceptionLogObservers().push_back(observer);
    return true;
}
} // namespace module_bindings_testing

extern "C" void __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(ScriptingExceptionPtr exception, int32_t instanceID,
                                                                    const char* prefix);
// Inline and kept: every source that includes this defines it, the executable
// keeps one.
extern "C" [[gnu::used]] inline void __wrap__Z21LogScriptingExceptionP12TarvicObjectiPKc(ScriptingExceptionPtr exception,
                                                                                         int32_t instanceID, const char* prefix)
{
    for (module_bindings_testing::ExceptionLogObserver observer : module_bindings_testing::ExceptionLogObservers())
        observer(exception, instanceID, prefix);
    __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(exception, instanceID, prefix);
}
