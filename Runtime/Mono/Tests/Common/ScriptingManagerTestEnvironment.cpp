/*
 * Starts the object model with the script classes and a woken scripting manager for the smoke
 * tests. The base environment calls the hooks: RegisterClassList supplies the class
 * implementations, AfterStartup starts the runtime and wakes the manager, and BeforeShutdown
 * undoes that in reverse. Manager() is usable between the last two.
 */
#include "Runtime/Mono/Tests/Common/ScriptingManagerTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
MonoManager* s_Manager = nullptr;

class Environment : public ObjectModelEnvironment
{
protected:
    void RegisterClassList(ClassRegistry& registry) override
    {
        // The implementations are set before the base call below, so they are in place when it
        // registers the class list.
        SetClassImplementation(NamedObject::kClassID, "NamedObject", MakeClassImplementation<NamedObject>());
        SetClassImplementation(TextAsset::kClassID, "TextAsset", MakeClassImplementation<TextAsset>());
        SetClassImplementation(MonoScript::kClassID, "MonoScript", MakeClassImplementation<MonoScript>());
        SetClassImplementation(MonoManager::kClassID, "MonoManager", MakeClassImplementation<MonoManager>());
        ObjectModelEnvironment::RegisterClassList(registry);
    }

    void AfterStartup() override
    {
        // Registered before the manager is made and woken, and taken away after it is destroyed.
        MonoScript::RegisterTransfers();
        MonoManager::RegisterTransfers();
        static const char* const kArguments[] = {"korva_scripting_smoke_tests"};
        ASSERT_TRUE(InitializeScriptingRuntime(SMOKE_DATA_DIR "/Managed", SMOKE_DATA_DIR "/Managed", 1, kArguments));
        s_Manager = NewTestObject<MonoManager>();
        // One real assembly, one empty name and one that matches nothing, so the wake also meets
        // entries it cannot load.
        s_Manager->SetAssemblyNames({"KorvaEngine.dll", "", "Unknown.dll"});
        s_Manager->AwakeAfterLoad(kDidLoadFromDisk);
    }

    void BeforeShutdown() override
    {
        // The manager has to go while the runtime it refers to is still running.
        DestroySingleObject(s_Manager);
        s_Manager = nullptr;
        ShutdownScriptingRuntime();
        MonoManager::UnregisterTransfers();
        MonoScript::UnregisterTransfers();
    }
};
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment());
} // namespace

namespace scripting_manager_testing
{
MonoManager& Manager()
{
    return *s_Manager;
}
} // namespace scripting_manager_testing
