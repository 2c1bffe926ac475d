#pragma once

// The start callback through which a converted program's registration function
// runs during runtime start-up; a static object of the generated registration
// unit constructs it. Defined by the runtime utilities.

namespace tarvic::utils
{
using RuntimeInitializeFunction = void (*)();

struct RegisterRuntimeInitializeCallback
{
    explicit RegisterRuntimeInitializeCallback(RuntimeInitializeFunction function);
};
} // namespace tarvic::utils
