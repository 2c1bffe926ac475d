#include "Runtime/Player/ModuleCallbacks.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
ModuleCallbacks* s_ModuleCallbacks = nullptr;
// Serves when the heap cannot: a failed allocation returns null after the
// out-of-memory report, and start-up still needs somewhere to put the hooks.
constinit ModuleCallbacks s_FallbackModuleCallbacks;

void DestroyModuleCallbacks(void*)
{
    if (s_ModuleCallbacks == nullptr)
        return;
    if (s_ModuleCallbacks == &s_FallbackModuleCallbacks)
    {
        s_FallbackModuleCallbacks = ModuleCallbacks();
        s_ModuleCallbacks = nullptr;
        return;
    }
    s_ModuleCallbacks->~ModuleCallbacks();
    DeleteWithLabel(s_ModuleCallbacks, MemLabel::Manager);
    s_ModuleCallbacks = nullptr;
}

// Created on request, not at start-up; only the clean-up is registered.
InitCleanupRegistration s_ModuleCallbacksRegistration(nullptr, &DestroyModuleCallbacks);
} // namespace

ModuleCallbacks& GetModuleCallbacks()
{
    if (s_ModuleCallbacks == nullptr)
    {
        void* storage = NewWithLabel(sizeof(ModuleCallbacks), MemLabel::Manager, 16, __FILE__, __LINE__);
        s_ModuleCallbacks = storage != nullptr ? new (storage) ModuleCallbacks() : &s_FallbackModuleCallbacks;
    }
    return *s_ModuleCallbacks;
}

void InitializeEngineModulesOnce(ModuleCallbacks& callbacks)
{
    InitializeEngineModulesOnce(callbacks, nullptr, InitCleanupRegistry::GetTable());
}

void InitializeEngineModulesOnce(ModuleCallbacks& callbacks, void (*registerModules)(), InitCleanupRegistry::Table& registry)
{
    if (callbacks.done)
        return;
    if (registerModules != nullptr)
        registerModules();
    registry.InitializeAll();
    callbacks.modulesInitialized.Invoke(callbacks);
    callbacks.done = true;
}
