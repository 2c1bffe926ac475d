/*
 * Hooks two scene-load callbacks and, when one fires, turns stored indices into managed static
 * methods and invokes them. Each handler fetches the manager from the manager table and hands two
 * of its lists to RunMethods. There an entry leads to a method record, that to a class record, and
 * that to the assembly and namespace names, from which the scripting interface finds the class and
 * then the method. The interface is a file-wide pointer that starts at a default finding nothing,
 * so a real one must be installed before the first scene loads.
 */
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"

KORVA_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager)

namespace
{
IRunOnLoadScripting s_DefaultScripting;
IRunOnLoadScripting* s_Scripting = &s_DefaultScripting;

constexpr int32_t kStartUpMode = 2;
constexpr int32_t kRunOnLoadMode = 4;

// With a table of 3 entries, indices 0 to 2 pass, while -1 and 3 log the error and answer false;
// an empty table refuses every index.
template <class T> bool InTable(int32_t index, const T& table, const char* what)
{
    if (index >= 0 && static_cast<size_t>(index) < table.size())
        return true;
    ErrorString(Format("Run-on-load %s index %d is outside its table of %d entries; the method is skipped.", what, index,
                       static_cast<int>(table.size())));
    return false;
}
} // namespace

void SetRunOnLoadScripting(IRunOnLoadScripting* scripting)
{
    // Only the pointer is kept, so the installed object must stay alive until another one or null
    // replaces it.
    s_Scripting = scripting != nullptr ? scripting : &s_DefaultScripting;
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode)
    : RuntimeInitializeOnLoadManagerBase(label, mode)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetGlobalCallbacks().beforeSceneAwake.Register(&RunBeforeSceneAwake);
    GetGlobalCallbacks().sceneLoaded.Register(&RunAfterSceneLoaded);
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<RuntimeInitializeOnLoadManager>::Get());
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    // Undoes InitializeClass in reverse order, naming the same two handlers that were registered
    // there.
    UnregisterObjectTransferFunctions(kClassID);
    GetGlobalCallbacks().sceneLoaded.Unregister(&RunAfterSceneLoaded);
    GetGlobalCallbacks().beforeSceneAwake.Unregister(&RunBeforeSceneAwake);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr()
{
    return GetManagerOfClass<RuntimeInitializeOnLoadManager>(RuntimeInitializeOnLoadManager::kManagerTableIndex);
}

void RuntimeInitializeOnLoadManager::RunBeforeSceneAwake(SceneHandle, LoadedObjectQueue&, int32_t mode)
{
    if (mode != kStartUpMode && mode != kRunOnLoadMode)
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr())
    {
        manager->RunMethods(manager->m_BeforeKorvaMethodExecutionOrders);
        manager->RunMethods(manager->m_BeforeMethodExecutionOrders);
    }
}

void RuntimeInitializeOnLoadManager::RunAfterSceneLoaded(SceneHandle, LoadedObjectQueue&, int32_t mode)
{
    if (mode != kStartUpMode && mode != kRunOnLoadMode)
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr())
    {
        manager->RunMethods(manager->m_AfterKorvaMethodExecutionOrders);
        manager->RunMethods(manager->m_AfterMethodExecutionOrders);
    }
}

void RuntimeInitializeOnLoadManager::RunMethods(const Array<int32_t>& list) const
{
    // A method may change the lists.
    const Array<int32_t> copy = list;
    // List order is the run order; m_OrderNumber is not consulted here. The list {2, 0} runs
    // method 2 before method 0, and an index listed twice runs twice.
    for (int32_t index : copy)
    {
        if (!InTable(index, m_ClassMethodInfos, "method"))
            continue;
        // This reference and the one to the class record point into the manager's own tables,
        // which are not copied. Both are last used before InvokeStatic, and the next pass checks
        // and looks up again, so a method that changes the tables leaves no stale reference in
        // use.
        const ClassMethodInfo& method = m_ClassMethodInfos[index];
        if (!InTable(method.m_ClassIndex, m_ClassInfos, "class"))
            continue;
        const ClassInfo& info = m_ClassInfos[method.m_ClassIndex];
        if (!InTable(info.m_AssemblyNameIndex, m_AssemblyNames, "assembly") ||
            !InTable(info.m_NamespaceIndex, m_NamespaceNames, "namespace"))
            continue;
        void* klass = s_Scripting->FindClass(m_AssemblyNames[info.m_AssemblyNameIndex].c_str(),
                                             m_NamespaceNames[info.m_NamespaceIndex].c_str(), info.m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        void* found = s_Scripting->FindMethod(klass, method.m_MethodName.c_str());
        if (found == nullptr)
            continue;
        s_Scripting->InvokeStatic(found);
    }
}
