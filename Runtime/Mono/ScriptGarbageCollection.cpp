#include "Runtime/Mono/ScriptGarbageCollection.h"

#include <algorithm>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Threads/WorldStop.h"
#include "Runtime/UnusedAssets/GarbageCollectorScripting.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"

namespace
{
MonoBehaviour* AsCollectedScriptBehaviour(Object& object)
{
    return dynamic_cast<MonoBehaviour*>(&object);
}

// The collection finds the game object of a scene behaviour, and so keeps the
// behaviour, through the class's reference walk: the behaviour's own transfer.
void WalkScriptBehaviourReferences(Object& behaviour, PPtrRemapTransfer& transfer)
{
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(MonoBehaviour::kClassID);
    if (functions != nullptr && functions->remapPPtrs != nullptr)
        functions->remapPPtrs(behaviour, transfer);
}

// The manager keeps the scripts read from the build's files. Destroyed, such a
// script would be read again, for a behaviour of a scene loaded later, as a
// shell that is read only after the behaviour has made its instance: the
// behaviour would find no class. Scripts made at run time go with their last
// behaviour.
void WalkScriptManagerReferences(Object& manager, PPtrRemapTransfer& transfer)
{
    for (const PPtr<MonoScript>& script : static_cast<ScriptingManager&>(manager).GetScripts())
    {
        const Object* alive = Object::IDToPointer(script.GetInstanceID());
        if (alive == nullptr || !alive->IsPersistent())
            continue;
        PPtr<MonoScript> reference = script;
        transfer.Transfer(reference, "m_Scripts");
    }
}

class BridgeGarbageCollectorScripting final : public GarbageCollectorScripting
{
public:
    ScriptingLivenessState* LivenessBegin(int32_t capacity, MarkCallback callback, void* userData) override
    {
        ScriptingClassPtr engineObject = GetCommonScriptingClasses().object;
        if (engineObject == nullptr || callback == nullptr)
            return nullptr;
        // One walk at a time: the collection runs on the main thread only.
        m_Callback = callback;
        m_UserData = userData;
        // The walk's code allocates and logs with the world stopped.
        return scripting_liveness_begin(engineObject, capacity, &ForwardReachedObjects, this, &ReleaseLocksAfterWorldStop,
                                        &HoldLocksForWorldStop);
    }

    void LivenessFromRoot(ScriptingObject* root, ScriptingLivenessState* state) override
    {
        if (root != nullptr && state != nullptr)
            scripting_liveness_from_root(reinterpret_cast<ScriptingObjectPtr>(root), state);
    }

    void LivenessFromStatics(ScriptingLivenessState* state) override
    {
        if (state != nullptr)
            scripting_liveness_from_statics(state);
    }

    void LivenessEnd(ScriptingLivenessState* state) override
    {
        if (state != nullptr)
            scripting_liveness_end(state);
        m_Callback = nullptr;
        m_UserData = nullptr;
    }

    InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper) override
    {
        return ::GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper));
    }

    InstanceID GetBehaviourScript(Object& behaviour) override
    {
        const MonoBehaviour* script = AsCollectedScriptBehaviour(behaviour);
        return script != nullptr ? script->GetScript().GetInstanceID() : 0;
    }

    // Script behaviours never get a wrapper made here (theirs is the managed
    // instance), so nothing is allocated while the walk has the world stopped.
    ScriptingObject* ScriptingWrapperFor(Object& behaviour) override
    {
        return reinterpret_cast<ScriptingObject*>(::ScriptingWrapperFor(&behaviour));
    }

    // A running coroutine's state, and what its locals hold, lives in its
    // enumerator.
    void GetCoroutineObjects(Object& behaviour, dynamic_array<ScriptingObject*>& out) override
    {
        const MonoBehaviour* script = AsCollectedScriptBehaviour(behaviour);
        Coroutine* first = script != nullptr ? script->GetFirstCoroutine() : nullptr;
        for (Coroutine* coroutine = first; coroutine != nullptr;)
        {
            if (coroutine->enumerator != nullptr)
                out.push_back(reinterpret_cast<ScriptingObject*>(coroutine->enumerator));
            coroutine = coroutine->next;
            if (coroutine == first)
                break;
        }
    }

    bool CallMessagesBeforeUnload(Object& behaviour) override
    {
        MonoBehaviour* script = AsCollectedScriptBehaviour(behaviour);
        return script != nullptr && script->CallOnDisableForUnload();
    }

private:
    // Hands the runtime's batches on in the collection's own terms.
    static void ForwardReachedObjects(ScriptingObjectPtr* objects, int32_t count, void* userData)
    {
        constexpr int32_t kBatch = 64;
        auto& self = *static_cast<BridgeGarbageCollectorScripting*>(userData);
        ScriptingObject* batch[kBatch];
        for (int32_t first = 0; first < count; first += kBatch)
        {
            const int32_t size = std::min(kBatch, count - first);
            for (int32_t i = 0; i < size; ++i)
                batch[i] = reinterpret_cast<ScriptingObject*>(objects[first + i]);
            self.m_Callback(batch, size, self.m_UserData);
        }
    }

    MarkCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

BridgeGarbageCollectorScripting s_BridgeGarbageCollectorScripting;
} // namespace

void InstallScriptGarbageCollection()
{
    SetGarbageCollectorScripting(&s_BridgeGarbageCollectorScripting);
    RegisterReferenceWalk(MonoBehaviour::kClassID, &WalkScriptBehaviourReferences);
    RegisterReferenceWalk(MonoManager::kClassID, &WalkScriptManagerReferences);
}

void RemoveScriptGarbageCollection()
{
    if (FindReferenceWalk(MonoBehaviour::GetClassRecordStatic()) == &WalkScriptBehaviourReferences)
        UnregisterReferenceWalk(MonoBehaviour::kClassID);
    if (FindReferenceWalk(MonoManager::GetClassRecordStatic()) == &WalkScriptManagerReferences)
        UnregisterReferenceWalk(MonoManager::kClassID);
    if (GetGarbageCollectorScripting() == &s_BridgeGarbageCollectorScripting)
        SetGarbageCollectorScripting(nullptr);
}
