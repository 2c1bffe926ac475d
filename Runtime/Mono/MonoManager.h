#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Strings/EngineString.h"

// The scripting manager of the player (manager table slot 5, class 116): it
// opens the managed assemblies named in its stored list when it wakes, binds
// the native classes to their managed classes and answers every class lookup by
// assembly, namespace and name. Main thread.
class MonoManager : public ScriptingManager
{
    KORVA_DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)

public:
    static constexpr int32_t kClassID = ClassID::kMonoManager;
    static constexpr int32_t kVersion = 2;

    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManager() override;

    static const char* GetTypeString() { return "MonoManager"; }
    static void RegisterTransfers();
    static void UnregisterTransfers();

    // Opens the assemblies, registers the unhandled-exception catcher, fills the
    // core-library table and the native-class tables and installs the log's
    // managed stack traces; whatever the mode, and again on a reload.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    // The class in the first assembly whose name matches (its file name, or
    // that name without folder and extension); "mscorlib" and "mscorlib.dll"
    // search the core library only. Null when none has it.
    ScriptingClassPtr GetScriptingClass(const char* assemblyName, const char* classNamespace, const char* className) const;
    // -1 for an image that is not one of the assemblies.
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    // No bounds check: index 0 is the first stored assembly name.
    ScriptingImagePtr GetAssemblyImage(int32_t index) const { return m_AssemblyImages[static_cast<size_t>(index)]; }
    int32_t GetAssemblyCount() const { return static_cast<int32_t>(m_AssemblyImages.size()); }

    // The class of that name in the engine assembly, in the first of the
    // engine's namespaces that has it.
    ScriptingClassPtr FindEngineClassByNativeName(const char* name) const;
    // The native class that instances of the managed class are made of: a
    // managed engine class maps to its native namesake, every script class to
    // MonoBehaviour; null for a class outside the engine's Object tree.
    const ClassRecord* FindNativeTypeForScriptClass(ScriptingClassPtr klass) const;

    const std::vector<EngineString>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(std::vector<EngineString> names) { m_AssemblyNames = std::move(names); }

    // Version 2: "m_Scripts" (a set of script references) and "m_AssemblyNames".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void LoadAllAssemblies();
    // The managed class of every native class (a class without its own takes its
    // nearest base's), and the pairs of managed and native classes.
    void BuildNativeTypeClassTables();

    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

// The manager in slot 5, null before the global managers are loaded.
ScriptingManager* GetScriptingManager();
MonoManager* GetMonoManager();
// The manager whose assemblies class lookups by name search: the one waking
// from load, else the one in slot 5.
const MonoManager* GetMonoManagerForClassLookup();
// For camera code deciding whether managed camera callbacks may be sent.
MonoManager* GetMonoManagerForRendering();
