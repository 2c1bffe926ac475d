#include "Runtime/Player/ModuleCallbacks.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::vector<std::string> s_Events;
ModuleCallbacks* s_Seen = nullptr;
InitCleanupRegistry::Table* s_Registry = nullptr;

void RegistryInit(void*)
{
    s_Events.push_back("registry init");
}
void RegistryLateInit(void*)
{
    s_Events.push_back("module init");
}
void Initialize()
{
    s_Events.push_back("initialize");
}
void Cleanup()
{
    s_Events.push_back("cleanup");
}
void AfterModules(ModuleCallbacks& callbacks)
{
    s_Seen = &callbacks;
    s_Events.push_back(callbacks.done ? "after modules (done)" : "after modules");
}

// A module as the module list calls it: it fills the hook lists and registers a
// start-up function of its own.
void RegisterModules()
{
    s_Events.push_back("register");
    ModuleCallbacks& callbacks = *s_Seen;
    callbacks.initialize.Register(&Initialize);
    callbacks.reserved.Register(&Initialize);
    callbacks.cleanup.Register(&Cleanup);
    callbacks.modulesInitialized.Register(&AfterModules);
    s_Registry->Register(&RegistryLateInit, nullptr, 5, nullptr);
}
} // namespace

TEST(ModuleCallbacks, ModulesRegisterOnceBeforeTheRegistryRunsAndTheLastHooks)
{
    s_Events.clear();
    ModuleCallbacks callbacks;
    auto registry = std::make_unique<InitCleanupRegistry::Table>();
    registry->Register(&RegistryInit, nullptr, 0, nullptr);
    s_Seen = &callbacks;
    s_Registry = registry.get();

    InitializeEngineModulesOnce(callbacks, &RegisterModules, *registry);
    const std::vector<std::string> expected = {"register", "registry init", "module init", "after modules"};
    EXPECT_EQ(s_Events, expected);
    EXPECT_TRUE(callbacks.done);
    EXPECT_EQ(s_Seen, &callbacks);
    // Engine initialisation and clean-up run these, not the start-up.
    EXPECT_EQ(callbacks.initialize.GetCount(), 1u);
    EXPECT_EQ(callbacks.cleanup.GetCount(), 1u);

    // The second caller (clean-up when initialisation came first) finds it done.
    InitializeEngineModulesOnce(callbacks, &RegisterModules, *registry);
    EXPECT_EQ(s_Events, expected);
    EXPECT_EQ(callbacks.initialize.GetCount(), 1u);
}

TEST(ModuleCallbacks, ProcessObjectIsMadeOnRequestAndFreedByTheRegistryCleanup)
{
    ModuleCallbacks& first = GetModuleCallbacks();
    EXPECT_EQ(&GetModuleCallbacks(), &first);
    EXPECT_FALSE(first.done);
    EXPECT_TRUE(first.initialize.IsEmpty());
    EXPECT_TRUE(first.reserved.IsEmpty());
    EXPECT_TRUE(first.cleanup.IsEmpty());
    EXPECT_TRUE(first.modulesInitialized.IsEmpty());

    first.cleanup.Register(&Cleanup);
    InitializeEngineModulesOnce(first);
    EXPECT_TRUE(first.done);

    // Shutdown frees it (the sanitizer reports a leak otherwise); a later request
    // starts from empty.
    InitCleanupRegistry::CleanupAll();
    ModuleCallbacks& again = GetModuleCallbacks();
    EXPECT_FALSE(again.done);
    EXPECT_TRUE(again.cleanup.IsEmpty());
    InitCleanupRegistry::InitializeAll();
    InitCleanupRegistry::CleanupAll();
}
