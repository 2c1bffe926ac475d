#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Strings/EngineString.h"

class ConvertingReadTransfer;
class MonoScriptCache;

// The asset that names one script class: class name, namespace and assembly,
// the class's execution order and the hash of its serialized properties. The
// text asset's own fields are not stored. Main thread, or the loading thread
// while the object is read.
class MonoScript : public TextAsset
{
    KORVA_DECLARE_OBJECT_CLASS(MonoScript, TextAsset)

public:
    static constexpr int32_t kClassID = ClassID::kMonoScript;
    static constexpr int32_t kVersion = 4;
    static constexpr uint32_t kMetaFlagScriptField = 0x10;

    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    ~MonoScript() override;

    static const char* GetTypeString() { return "MonoScript"; }
    static void RegisterTransfers();
    static void UnregisterTransfers();

    // Releases the class's cache.
    void CleanupBeforeDestroy() override;
    // Resolves the class unless the loading thread's step already did (mode bit 2).
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void AwakeAfterLoadThreaded() override;
    bool IgnoreInDependencyTracking() const override { return true; }
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // The class held by the cache; null without one.
    ScriptingClassPtr GetClass() const;
    // The cache's kind of script, -1 without a cache.
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // Looks the class up by assembly, namespace and name and takes its cache.
    void ResolveScriptClass();
    // Releases the current cache and takes the class's (a null class gets one of
    // the missing kind).
    void SetScriptClass(ScriptingClassPtr klass);
    void ReleaseCache();

    // The class name, with the namespace and a full stop before it when there is one.
    EngineString GetScriptFullClassName() const;

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    const EngineString& GetNamespace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // What a script made at run time for a class is filled with.
    void Init(const EngineString& className, const EngineString& classNamespace, const EngineString& assemblyName, int32_t executionOrder,
              const Hash128& propertiesHash, bool isEditorScript);

    // Version 4: "m_Name", "m_ExecutionOrder", "m_PropertiesHash",
    // "m_ClassName", "m_Namespace", "m_AssemblyName", "m_IsEditorScript".
    // Converting reads of version 1 or less map the old "m_AssemblyIdentifier".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The assembly and namespace of a version-1 assembly identifier.
    static void ApplyLegacyAssemblyIdentifier(const EngineString& identifier, EngineString& assemblyName, EngineString& classNamespace);

private:
    // The hash as its sixteen stored bytes "bytes[0]" to "bytes[15]", first byte first.
    struct StoredHash
    {
        uint8_t bytes[16];

        static const char* GetTypeString() { return "Hash128"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            static constexpr const char* kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                                       "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                                       "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
            for (int i = 0; i < 16; ++i)
                transfer.Transfer(bytes[i], kNames[i]);
        }
    };

    template <class TransferFunction> void TransferPropertiesHash(TransferFunction& transfer);
    void TransferLegacyAssemblyIdentifier(ConvertingReadTransfer& transfer);

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A new script for a class that has none, entered in the scripting manager's
// scripts and resolved.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
// The first script of the set, in stored order, that can be reached and holds
// the class (or has the class name, namespace not considered); null when none.
MonoScript* FindMonoScriptByClass(const ScriptReferenceSet& scripts, ScriptingClassPtr klass);
MonoScript* FindMonoScriptByClassName(const ScriptReferenceSet& scripts, const char* className);

template <class TransferFunction> void MonoScript::TransferPropertiesHash(TransferFunction& transfer)
{
    StoredHash stored;
    std::memcpy(stored.bytes, m_PropertiesHash.u64, sizeof(stored.bytes));
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
    {
        // A stored hash of any type is read by its byte fields.
        if (transfer.BeginTransfer("m_PropertiesHash", StoredHash::GetTypeString(), nullptr, true) == 0)
            return;
        stored.Transfer(transfer);
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(stored, "m_PropertiesHash", kMetaFlagScriptField);
    if constexpr (TransferFunction::kIsReading)
        std::memcpy(m_PropertiesHash.u64, stored.bytes, sizeof(stored.bytes));
}

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    // Skips TextAsset: a script stores no text.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaFlagScriptField);
    TransferPropertiesHash(transfer);
    transfer.Transfer(m_ClassName, "m_ClassName", kMetaFlagScriptField);
    transfer.Transfer(m_Namespace, "m_Namespace", kMetaFlagScriptField);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaFlagScriptField);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaFlagHidden);
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        TransferLegacyAssemblyIdentifier(transfer);
}
