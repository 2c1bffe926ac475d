#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"

// What the unused-asset collection needs of the scripting side: the reachability
// walk of the managed heap and the script behaviour's managed parts. The
// scripting bridge installs its implementation; until then no managed references
// are walked and script behaviours are scanned like any other class.
struct ScriptingLivenessState;

class GarbageCollectorScripting
{
public:
    // Receives batches of reached managed objects of the engine's object class.
    using MarkCallback = void (*)(ScriptingObject** objects, int32_t count, void* userData);

    virtual ~GarbageCollectorScripting() = default;

    // Starts a walk over the managed objects of the engine's object class with
    // room for capacity objects. Null when no walk can be made.
    virtual ScriptingLivenessState* LivenessBegin(int32_t capacity, MarkCallback callback, void* userData) = 0;
    // Walks what the managed object reaches.
    virtual void LivenessFromRoot(ScriptingObject* root, ScriptingLivenessState* state) = 0;
    // Walks what the managed static fields reach.
    virtual void LivenessFromStatics(ScriptingLivenessState* state) = 0;
    // Ends the walk and frees its state.
    virtual void LivenessEnd(ScriptingLivenessState* state) = 0;

    // The instance identifier of the native object behind a wrapper, 0 when none.
    virtual InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper) = 0;
    // The behaviour's script object ("m_Script"), 0 when it has none.
    virtual InstanceID GetBehaviourScript(Object& behaviour) = 0;
    // The behaviour's managed wrapper, made when it has none; may be null.
    virtual ScriptingObject* ScriptingWrapperFor(Object& behaviour) = 0;
    // Appends the managed object of each running coroutine of the behaviour.
    virtual void GetCoroutineObjects(Object& behaviour, dynamic_array<ScriptingObject*>& out) = 0;
    // Runs the script's unload messages; answers whether a managed instance exists.
    virtual bool CallMessagesBeforeUnload(Object& behaviour) = 0;
};

// The installed implementation or null. Installed on the main thread.
GarbageCollectorScripting* GetGarbageCollectorScripting();
void SetGarbageCollectorScripting(GarbageCollectorScripting* scripting);

// The asset-bundle manager hands over the instance identifiers that its active
// entries hold; the collection keeps them. Null while asset bundles are not built.
using AssetBundleRootsProvider = void (*)(dynamic_array<InstanceID>& out);
void SetAssetBundleRootsProvider(AssetBundleRootsProvider provider);
AssetBundleRootsProvider GetAssetBundleRootsProvider();
