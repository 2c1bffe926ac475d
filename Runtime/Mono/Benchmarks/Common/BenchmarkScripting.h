#pragma once

// What a scripting benchmark's main starts before its runs and stops after
// them: the engine classes, the managed runtime on a program's "Managed"
// folder, and a scripting manager in slot 5 woken with the assemblies.

#include <utility>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ObjectFactory.h"

class BenchmarkScripting
{
public:
    BenchmarkScripting(const char* managedFolder, std::vector<EngineString> assemblies, const char* const* argv)
    {
        InitializeEngineClasses();
        InitializeScriptingRuntime(managedFolder, managedFolder, 1, argv);
        m_Manager = static_cast<MonoManager*>(
            CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->SetAssemblyNames(std::move(assemblies));
        m_Manager->AwakeAfterLoad(kDidLoadFromDisk);
    }
    ~BenchmarkScripting()
    {
        DestroySingleObject(m_Manager);
        ShutdownScriptingRuntime();
        CleanupEngineClasses();
    }
    BenchmarkScripting(const BenchmarkScripting&) = delete;
    BenchmarkScripting& operator=(const BenchmarkScripting&) = delete;

    MonoManager& Manager() const { return *m_Manager; }

private:
    MonoManager* m_Manager = nullptr;
};
