/*
 * Ties each engine object to one managed wrapper by links in both directions: the object caches
 * its wrapper, and the wrapper stores the object's address. Lookups return the cached wrapper or
 * allocate one from the bound class. Both creation functions bind through
 * ConnectScriptingWrapperToObject, which writes the two links, and the identifier functions
 * translate by following them.
 */
#include "Runtime/ScriptObjects/ScriptObjects.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
ScriptingObject* AsBridgeObject(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<ScriptingObject*>(wrapper);
}

ScriptingObjectPtr AsScriptingObject(ScriptingObject* wrapper)
{
    return reinterpret_cast<ScriptingObjectPtr>(wrapper);
}
} // namespace

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Tested before the class check, so a script component that already has its instance still
    // returns it; only an unbound one ends in null.
    if (ScriptingObject* cached = object->GetCachedScriptingObject())
        return AsScriptingObject(cached);
    // A script component's managed instance is made from its script, never here.
    if (object->GetClassRecord().classID == MonoBehaviour::kClassID)
        return nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr klass = manager != nullptr ? manager->FindScriptingClassForNativeType(object->GetClassRecord()) : nullptr;
    if (klass == nullptr)
        return nullptr;
    return CreateScriptingWrapperForObject(klass, *object);
}

ScriptingObjectPtr CreateScriptingWrapperForObject(ScriptingClassPtr klass, Object& object)
{
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr CreateScriptingWrapperAndConstruct(ScriptingClassPtr klass, Object& object, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr ownException = nullptr;
    // With a null exception argument the constructor still runs, and whatever it throws ends in
    // the local and is dropped.
    ScriptingExceptionPtr& raised = exception != nullptr ? *exception : ownException;
    raised = nullptr;
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    if (wrapper == nullptr)
        return nullptr;
    ScriptingObjectPtr bound = ConnectScriptingWrapperToObject(wrapper, object);
    // Only the new object is constructed: a wrapper bound before is alive and
    // running its constructor again would reset it.
    if (bound == wrapper)
        scripting_runtime_object_init_exception(wrapper, &raised);
    return bound;
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object& object)
{
    // The cache test and both writes share one lock, so two creators cannot both find the cache
    // empty and bind different wrappers.
    LockObjectCreation();
    ScriptingObjectPtr bound = AsScriptingObject(object.GetCachedScriptingObject());
    // If A is cached and B is passed, A comes back and B gets no object pointer.
    if (bound == nullptr && wrapper != nullptr)
    {
        SetCachedPtrInScriptingWrapper(wrapper, &object);
        object.SetCachedScriptingObject(AsBridgeObject(wrapper));
        bound = wrapper;
    }
    UnlockObjectCreation();
    return bound;
}

InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    const Object* object = GetCachedPtrFromScriptingWrapper(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // An identifier that resolves to no object gives null through the callee's own null check.
    return ScriptingWrapperFor(DereferenceInstanceID(instanceID));
}
