// Internal calls of KorvaEngine.ScriptableObject: the native script objects
// behind scriptable-object instances.

#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

struct KorvaEngine_ScriptableObject;

namespace korva::icalls::KorvaEngine::ScriptableObject
{
// The managed constructor's call: an instance the engine made is bound
// already, one made with new gets its native object here.
void Internal_CreateScriptableObject(KorvaEngine_ScriptableObject* self_)
{
    CreateNativeObjectForScriptableObject(bindings::AsScriptingObject(self_));
}

KorvaEngine_ScriptableObject* CreateInstance(System_String* className)
{
    return bindings::AsLayout<KorvaEngine_ScriptableObject>(CreateScriptableObjectByName(bindings::ToEngineString(className).c_str()));
}

KorvaEngine_ScriptableObject* CreateInstanceFromType(System_Type* type)
{
    if (type == nullptr)
        return nullptr;
    return bindings::AsLayout<KorvaEngine_ScriptableObject>(CreateScriptableObjectFromType(bindings::AsScriptingObject(type), true));
}
} // namespace korva::icalls::KorvaEngine::ScriptableObject
