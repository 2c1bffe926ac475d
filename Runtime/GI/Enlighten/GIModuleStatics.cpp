/*
 * Holds the static objects the GI module needs: three shader property names, the start-up
 * registration of the module, and the debug visualiser's state with its own registration. The
 * callbacks take the registry's user data and ignore it, and the accessors return what the statics
 * hold.
 */
#include "Runtime/GI/Enlighten/GIModuleStatics.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// Each first -1, then registered by name; requests made before the property
// registry exists are queued and resolved when it is made.
struct PropertyName
{
    explicit PropertyName(const char* name) { property.Init(name); }
    FastPropertyName property;
};

PropertyName s_OneOverOutputBoost("korva_OneOverOutputBoost");
PropertyName s_MaxOutputValue("korva_MaxOutputValue");
PropertyName s_UseLinearSpace("korva_UseLinearSpace");

void InitializeRealtimeGIModule(void*)
{
    RegisterRealtimeGIModule();
}

InitCleanupRegistration s_ModuleRegistration(&InitializeRealtimeGIModule, nullptr, 0);

GIDebugVisualizerState* s_DebugVisualizerState = nullptr;

InitCleanupRegistration s_DebugVisualizerRegistration(&CreateGIDebugVisualizerState, &DestroyGIDebugVisualizerState, 0);
} // namespace

const FastPropertyName& GetOneOverOutputBoostProperty()
{
    return s_OneOverOutputBoost.property;
}

const FastPropertyName& GetMaxOutputValueProperty()
{
    return s_MaxOutputValue.property;
}

const FastPropertyName& GetUseLinearSpaceProperty()
{
    return s_UseLinearSpace.property;
}

GIDebugVisualizerState* GetGIDebugVisualizerState()
{
    return s_DebugVisualizerState;
}

void CreateGIDebugVisualizerState(void*)
{
    // A repeated call keeps the existing record and its contents, so pointers already handed out
    // stay valid.
    if (s_DebugVisualizerState == nullptr)
        s_DebugVisualizerState =
            new (MallocWithLabel(sizeof(GIDebugVisualizerState), 16, MemLabel::GI, kAllocateOptionsNone, __FILE__, __LINE__))
                GIDebugVisualizerState();
}

void DestroyGIDebugVisualizerState(void*)
{
    if (s_DebugVisualizerState == nullptr)
        return;
    // The record was built by placement new in labelled memory, so its destructor is called by
    // hand and the memory goes back under the same label.
    s_DebugVisualizerState->~GIDebugVisualizerState();
    FreeWithLabel(s_DebugVisualizerState, MemLabel::GI);
    // Lets a second clean-up return early and a later init make a fresh record.
    s_DebugVisualizerState = nullptr;
}
