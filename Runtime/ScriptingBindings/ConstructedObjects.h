#pragma once

// Engine objects that a managed constructor asks for (meshes, textures): the
// owning module constructs the object, the bindings register it, bind it to
// the calling wrapper and wake it, in that order, as objects made by code are.

#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"

namespace korva::bindings
{
// Gives a freshly constructed object its instance identifier and its defaults.
inline ::Object& RegisterConstructedObject(::Object& object)
{
    ::Object::AllocateAndAssignInstanceID(&object);
    object.ResetToDefaults();
    return object;
}

// Binds the object to the wrapper (an object that has a wrapper already keeps
// it) and wakes it as an object made by code.
inline void BindAndAwakeConstructedObject(ScriptingObjectPtr wrapper, ::Object& object)
{
    ConnectScriptingWrapperToObject(wrapper, object);
    object.AwakeAfterLoad(kInstantiateOrCreateFromCode);
}
} // namespace korva::bindings
