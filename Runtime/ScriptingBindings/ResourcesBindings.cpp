// Internal calls of KorvaEngine.Resources: the build's resources by path and
// the engine's built-in resources.

#include <chrono>
#include <thread>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

struct KorvaEngine_Object;

namespace
{
bool IsWrapperOfClass(ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
{
    return wrapper != nullptr && klass != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass);
}

// The resource stored under the path that is of the type, or the first
// component of the type on a game object stored there; null when none is.
ScriptingObjectPtr FindResourceOfType(const EngineString& path, System_Type* type)
{
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return nullptr;
    ScriptingClassPtr klass = scripting_class_from_system_type(korva::bindings::AsScriptingObject(type));
    const ResourceManager::Range range = resources->GetPathRange(path);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        ::Object* object = DereferenceInstanceID(entry->second.GetInstanceID());
        if (object == nullptr)
            continue;
        resources->PreloadDependencies(object->GetInstanceID());
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        if (IsWrapperOfClass(wrapper, klass))
            return wrapper;
        if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
        {
            ComponentSearchRequest request;
            request.gameObject = static_cast<GameObject*>(object);
            request.searchType = korva::bindings::AsScriptingObject(type);
            request.singleResult = 1;
            request.includeInactive = 1;
            request.typedArray = 1;
            if (ScriptingObjectPtr component = FindComponentsOfType(request))
                return component;
        }
    }
    return nullptr;
}

// Procedural textures a load started are generated before the script sees
// them.
void WaitForProceduralTextures()
{
    ILoadingTextureServices& textures = GetLoadingTextureServices();
    if (!textures.HasSubstanceSystem())
        return;
    while (textures.IsSubstanceSystemBusy())
    {
        textures.UpdateSubstanceSystem(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
} // namespace

namespace korva::icalls::KorvaEngine::Resources
{
// The path may be written with backslashes; the resources are stored with
// slashes.
KorvaEngine_Object* Load(System_String* path, System_Type* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        RaiseNullReferenceException("(null)");
    EngineString resourcePath = bindings::ToEngineString(path);
    for (char& c : resourcePath)
    {
        if (c == '\\')
            c = '/';
    }
    ScriptingObjectPtr found = FindResourceOfType(resourcePath, systemTypeInstance);
    WaitForProceduralTextures();
    return bindings::AsLayout<KorvaEngine_Object>(found);
}

// The built-in resource of the engine class the type maps to, when its
// wrapper is of the type.
KorvaEngine_Object* GetBuiltinResource(System_Type* type, System_String* path)
{
    if (type == nullptr)
        RaiseNullReferenceException("(null)");
    const EngineString name = bindings::ToEngineString(path);
    if (name.empty())
        RaiseArgumentException("Invalid path");
    ScriptingClassPtr klass = scripting_class_from_system_type(bindings::AsScriptingObject(type));
    const MonoManager* manager = GetMonoManager();
    const ClassRecord* nativeClass = manager != nullptr ? manager->FindNativeTypeForScriptClass(klass) : nullptr;
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    if (nativeClass == nullptr || builtins == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = bindings::WrapperOf(builtins->GetResource(*nativeClass, name.c_str()));
    return bindings::AsLayout<KorvaEngine_Object>(IsWrapperOfClass(wrapper, klass) ? wrapper : nullptr);
}
} // namespace korva::icalls::KorvaEngine::Resources
