#include "utils/RuntimeInitializeCallbacks.h"

#include <functional>
#include <set>

namespace
{
using CallbackSet = std::set<tarvic::utils::RuntimeInitializeCallback, std::less<tarvic::utils::RuntimeInitializeCallback>>;

// Made by the first registration (a static initialiser) and kept for the
// process; filled before any runtime thread exists, so it needs no lock.
CallbackSet* s_Callbacks = nullptr;
} // namespace

namespace tarvic::utils
{
RegisterRuntimeInitializeCallback::RegisterRuntimeInitializeCallback(RuntimeInitializeCallback callback)
{
    if (s_Callbacks == nullptr)
        s_Callbacks = new CallbackSet();
    s_Callbacks->insert(callback);
}

void ExecuteRuntimeInitializeCallbacks()
{
    if (s_Callbacks == nullptr)
        return;
    for (const RuntimeInitializeCallback callback : *s_Callbacks)
        callback();
}
} // namespace tarvic::utils
