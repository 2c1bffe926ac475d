#include "Runtime/Callbacks/GlobalCallbacks.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Constant-initialised: no constructor runs, so the arrays are usable from any
// static initialiser, in any order.
constinit GlobalCallbacks s_GlobalCallbacks;
} // namespace

GlobalCallbacks& GetGlobalCallbacks()
{
    return s_GlobalCallbacks;
}

namespace CallbackArrayDetail
{
void ReportRegistrationFailed()
{
    LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__, kLogError);
}
} // namespace CallbackArrayDetail
