/*
 * Binds a script asset to the managed class it names and holds one counted reference to the cache
 * describing that class. Resolving turns the stored assembly, namespace and class name into a
 * class through the MonoManager and hands it to SetScriptClass, which swaps the old cache for the
 * new one. A class that is not found still yields a cache, of the missing kind. The names must
 * therefore be in place before an awake step runs.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "libtarvic/include/tarvic-api.h"

KORVA_IMPLEMENT_OBJECT_CLASS(MonoScript)

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
}

MonoScript::~MonoScript() = default;

void MonoScript::CleanupBeforeDestroy()
{
    // The destructor releases nothing, so the reference has to be given back here.
    ReleaseCache();
    Super::CleanupBeforeDestroy();
}

void MonoScript::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // With bit 2 set, as in a mode of 2 or 3, resolving again would only release the cache just
    // taken and fetch it a second time.
    if ((mode & 2) == 0)
        ResolveScriptClass();
}

void MonoScript::AwakeAfterLoadThreaded()
{
    ResolveScriptClass();
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptClass : nullptr;
}

// Tells apart two cases in which GetClass gives null: no cache at all, and a cache of the missing
// kind.
int32_t MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptKindNotBuilt;
}

void MonoScript::ResolveScriptClass()
{
    MonoManager* manager = GetMonoManager();
    // Without a manager the class is null too, so the script gets a missing-kind cache and keeps
    // it until it is resolved again.
    ScriptingClassPtr klass = manager != nullptr
                                  ? manager->GetScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str())
                                  : nullptr;
    SetScriptClass(klass);
}

void MonoScript::SetScriptClass(ScriptingClassPtr klass)
{
    ReleaseCache();
    // A non-zero order is written into the cache even if other scripts share it. This object is
    // the context for errors logged while a cache is built.
    m_ScriptCache = GetOrCreateMonoScriptCache(klass, this, m_ExecutionOrder);
    RetainMonoScriptCache(*m_ScriptCache);
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache == nullptr)
        return;
    MonoScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    ReleaseMonoScriptCache(*cache);
}

void MonoScript::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<MonoScript>::Get());
}

void MonoScript::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

EngineString MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

void MonoScript::Init(const EngineString& className, const EngineString& classNamespace, const EngineString& assemblyName,
                      int32_t executionOrder, const Hash128& propertiesHash, bool isEditorScript)
{
    m_ClassName = className;
    m_Namespace = classNamespace;
    m_AssemblyName = assemblyName;
    m_ExecutionOrder = executionOrder;
    m_PropertiesHash = propertiesHash;
    m_IsEditorScript = isEditorScript;
}

// For example, "CSharp" gives "Assembly - CSharp.dll" and leaves the namespace as it was; the two
// special identifiers set both.
void MonoScript::ApplyLegacyAssemblyIdentifier(const EngineString& identifier, EngineString& assemblyName, EngineString& classNamespace)
{
    if (identifier == "Korva Engine Special")
    {
        assemblyName = "KorvaEngine.dll";
        classNamespace = "KorvaEngine";
    }
    else if (identifier == "Korva Editor Special")
    {
        assemblyName = "KorvaEditor.dll";
        classNamespace = "KorvaEditor";
    }
    else
        assemblyName = "Assembly - " + identifier + ".dll";
}

void MonoScript::TransferLegacyAssemblyIdentifier(ConvertingReadTransfer& transfer)
{
    if (!transfer.IsVersionAtMost(1))
        return;
    EngineString identifier;
    transfer.Transfer(identifier, "m_AssemblyIdentifier");
    // Without a stored identifier there is nothing to map: mapping the assembly
    // name it already holds would make "Assembly - <name>.dll" of a real name.
    if (!transfer.DidReadLastField())
        return;
    m_AssemblyName = identifier;
    ApplyLegacyAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    auto* script = static_cast<MonoScript*>(
        CreateObjectFromClassRecord(&MonoScript::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->ResetToDefaults();
    if (klass != nullptr)
        script->Init(tarvic_class_get_name(klass), tarvic_class_get_namespace(klass), tarvic_class_get_assemblyname(klass), 0, Hash128(),
                     false);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->GetScripts().insert(PPtr<MonoScript>(script));
    // Has to follow Init: the class is looked up by the stored names, not taken from klass.
    script->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return script;
}

MonoScript* FindMonoScriptByClass(const ScriptReferenceSet& scripts, ScriptingClassPtr klass)
{
    // A null class matches the first reachable script without a resolved class, since GetClass
    // gives null for that script as well.
    for (const PPtr<MonoScript>& reference : scripts)
    {
        MonoScript* script = reference;
        if (script != nullptr && script->GetClass() == klass)
            return script;
    }
    return nullptr;
}

MonoScript* FindMonoScriptByClassName(const ScriptReferenceSet& scripts, const char* className)
{
    // With A.Player and B.Player in the set, "Player" finds whichever comes first.
    for (const PPtr<MonoScript>& reference : scripts)
    {
        MonoScript* script = reference;
        if (script != nullptr && script->GetScriptClassName() == className)
            return script;
    }
    return nullptr;
}
