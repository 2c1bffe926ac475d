#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/EngineString.h"

// What running a listed method needs of the managed runtime; the default finds
// nothing, so nothing runs until the scripting bridge installs its own.
class IRunOnLoadScripting
{
public:
    virtual ~IRunOnLoadScripting() = default;
    // The class, or null.
    virtual void* FindClass(const char* /*assembly*/, const char* /*classNamespace*/, const char* /*name*/) { return nullptr; }
    // The method of the class or its parents with any parameter count, or null.
    virtual void* FindMethod(void* /*klass*/, const char* /*name*/) { return nullptr; }
    // Invokes it as a static method without arguments; an exception is logged
    // by the invocation.
    virtual void InvokeStatic(void* /*method*/) {}
};
// Null restores the default.
void SetRunOnLoadScripting(IRunOnLoadScripting* scripting);

using RuntimeInitializeOnLoadManagerBase = ObjectStandIns::GlobalGameManager;

// The static managed methods the player runs around the first scene's awake
// (manager-table entry 19, class 300): name tables and four ordered index lists.
class RuntimeInitializeOnLoadManager : public RuntimeInitializeOnLoadManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, RuntimeInitializeOnLoadManagerBase)

public:
    static constexpr int32_t kClassID = ClassID::kRuntimeInitializeOnLoadManager;
    static constexpr int32_t kManagerTableIndex = 19;

    template <class T> using Array = std::vector<T, stl_allocator<T, MemLabel::Manager>>;

    struct ClassInfo
    {
        static const char* GetTypeString() { return "ClassInfo"; }
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        EngineString m_ClassName;
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsKorvaClass = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        static const char* GetTypeString() { return "ClassMethodInfo"; }
        int32_t m_ClassIndex = 0;
        EngineString m_MethodName;
        int32_t m_OrderNumber = 0;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    // Register and unregister the two scene-load callbacks and the transfers.
    static void InitializeClass();
    static void CleanupClass();

    // Modes 2 (start-up) and 4 only: the engine's before-list, then the game's.
    static void RunBeforeSceneAwake(SceneHandle scene, LoadedObjectQueue& queue, int32_t mode);
    // The same test; the engine's after-list, then the game's.
    static void RunAfterSceneLoaded(SceneHandle scene, LoadedObjectQueue& queue, int32_t mode);

    // Runs a copy of the list. An index outside a table is skipped with one
    // logged error; an unknown class or method silently.
    void RunMethods(const Array<int32_t>& list) const;

    // Version 1.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    Array<EngineString> m_AssemblyNames;
    Array<EngineString> m_NamespaceNames;
    Array<ClassInfo> m_ClassInfos;
    Array<ClassMethodInfo> m_ClassMethodInfos;
    Array<int32_t> m_BeforeKorvaMethodExecutionOrders;
    Array<int32_t> m_AfterKorvaMethodExecutionOrders;
    Array<int32_t> m_BeforeMethodExecutionOrders;
    Array<int32_t> m_AfterMethodExecutionOrders;
};

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr();

template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsKorvaClass, "m_IsKorvaClass");
    transfer.Align();
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeKorvaMethodExecutionOrders, "m_BeforeKorvaMethodExecutionOrders");
    transfer.Transfer(m_AfterKorvaMethodExecutionOrders, "m_AfterKorvaMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}
