// Managed members of the scene classes that forward to their internal calls.

#include "ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

TV_BODY(KorvaEngine_SceneManagement_Scene_get_name)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_Scene_get_name);
    (void)method;
    return KorvaEngine_SceneManagement_Scene_GetNameInternal(self->m_Handle,
                                                             TV_METHOD(KorvaEngine.SceneManagement.Scene::GetNameInternal(System.Int32)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_GetActiveScene)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_GetActiveScene);
    (void)method;
    KorvaEngine_SceneManagement_Scene value{};
    KorvaEngine_SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(
        &value, TV_METHOD(KorvaEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene(KorvaEngine.SceneManagement.Scene&)));
    return value;
}

// The finalizer gives the engine operation back, then runs the base one, also
// when the release raised (an unbound call raises MissingMethodException),
// and raises that again afterwards.
TV_BODY(KorvaEngine_AsyncOperation_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_AsyncOperation_Finalize);
    (void)method;
    try
    {
        KorvaEngine_AsyncOperation_InternalDestroy(self, TV_METHOD(KorvaEngine.AsyncOperation::InternalDestroy()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// Scene -----------------------------------------------------------------------------

TV_BODY(KorvaEngine_SceneManagement_Scene_get_handle)
{
    (void)method;
    return self->m_Handle;
}

TV_BODY(KorvaEngine_SceneManagement_Scene_GetHashCode)
{
    (void)method;
    return self->m_Handle;
}

TV_BODY(KorvaEngine_SceneManagement_Scene_Equals)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_Scene_Equals);
    (void)method;
    if (!korva_api::IsInstance(other, TV_CLASS(KorvaEngine.SceneManagement.Scene)))
        return false;
    const auto* boxed =
        static_cast<const KorvaEngine_SceneManagement_Scene*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(other)));
    return boxed->m_Handle == self->m_Handle;
}

// SceneManager ----------------------------------------------------------------------

namespace
{
// Delegate.Combine or Delegate.Remove of the handler and the value, cast back.
template <typename D> D* SceneHandlerChanged(D* handler, D* value, bool add, const TarvicMethodInfo* change)
{
    auto* a = reinterpret_cast<System_Delegate*>(handler);
    auto* b = reinterpret_cast<System_Delegate*>(value);
    return reinterpret_cast<D*>(add ? System_Delegate_Combine(a, b, change) : System_Delegate_Remove(a, b, change));
}
} // namespace

TV_BODY(KorvaEngine_SceneManagement_SceneManager_LoadScene_String)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_LoadScene_String);
    (void)method;
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        sceneName, -1, false, true,
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String, System.Int32, System.Boolean,
                                                                                            System.Boolean)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode);
    (void)method;
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        sceneName, -1, mode == 1, true,
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String, System.Int32, System.Boolean,
                                                                                            System.Boolean)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String);
    (void)method;
    return KorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        sceneName, -1, false, false,
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String, System.Int32, System.Boolean,
                                                                                            System.Boolean)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String_LoadSceneMode)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String_LoadSceneMode);
    (void)method;
    return KorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(
        sceneName, -1, mode == 1, false,
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String, System.Int32, System.Boolean,
                                                                                            System.Boolean)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_add_sceneLoaded)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_add_sceneLoaded);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
        TV_CLASS(KorvaEngine.SceneManagement.SceneManager));
    statics->loadedHandler =
        SceneHandlerChanged(statics->loadedHandler, value, true, TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_remove_sceneLoaded)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_remove_sceneLoaded);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
        TV_CLASS(KorvaEngine.SceneManagement.SceneManager));
    statics->loadedHandler =
        SceneHandlerChanged(statics->loadedHandler, value, false, TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_add_sceneUnloaded)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_add_sceneUnloaded);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
        TV_CLASS(KorvaEngine.SceneManagement.SceneManager));
    statics->unloadedHandler =
        SceneHandlerChanged(statics->unloadedHandler, value, true, TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_remove_sceneUnloaded)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_remove_sceneUnloaded);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
        TV_CLASS(KorvaEngine.SceneManagement.SceneManager));
    statics->unloadedHandler =
        SceneHandlerChanged(statics->unloadedHandler, value, false, TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_add_activeSceneChanged)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_add_activeSceneChanged);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
        TV_CLASS(KorvaEngine.SceneManagement.SceneManager));
    statics->activeChangedHandler = SceneHandlerChanged(statics->activeChangedHandler, value, true,
                                                        TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_remove_activeSceneChanged)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_remove_activeSceneChanged);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
        TV_CLASS(KorvaEngine.SceneManagement.SceneManager));
    statics->activeChangedHandler = SceneHandlerChanged(statics->activeChangedHandler, value, false,
                                                        TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate)));
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_Internal_SceneLoaded)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_Internal_SceneLoaded);
    (void)method;
    auto* handler = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
                        TV_CLASS(KorvaEngine.SceneManagement.SceneManager))
                        ->loadedHandler;
    if (handler != nullptr)
        korva_api::CallVirtual<void>(
            handler,
            TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>::Invoke(
                KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode)),
            scene, mode);
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_Internal_SceneUnloaded)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_Internal_SceneUnloaded);
    (void)method;
    auto* handler = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
                        TV_CLASS(KorvaEngine.SceneManagement.SceneManager))
                        ->unloadedHandler;
    if (handler != nullptr)
        korva_api::CallVirtual<void>(
            handler,
            TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>::Invoke(KorvaEngine.SceneManagement.Scene)), scene);
}

TV_BODY(KorvaEngine_SceneManagement_SceneManager_Internal_ActiveSceneChanged)
{
    TV_METHOD_INIT(KorvaEngine_SceneManagement_SceneManager_Internal_ActiveSceneChanged);
    (void)method;
    auto* handler = tarvic::codegen::StaticFieldsOf<KorvaEngine_SceneManagement_SceneManager_StaticFields>(
                        TV_CLASS(KorvaEngine.SceneManagement.SceneManager))
                        ->activeChangedHandler;
    if (handler != nullptr)
        korva_api::CallVirtual<void>(
            handler,
            TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>::Invoke(
                KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene)),
            previousActiveScene, newActiveScene);
}

// Resources -------------------------------------------------------------------------

TV_BODY(KorvaEngine_Resources_Load_String)
{
    TV_METHOD_INIT(KorvaEngine_Resources_Load_String);
    (void)method;
    return KorvaEngine_Resources_Load_String_Type(path, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Object)),
                                                  TV_METHOD(KorvaEngine.Resources::Load(System.String, System.Type)));
}

TV_BODY(KorvaEngine_Resources_GetBuiltinResource_Object_String)
{
    TV_METHOD_INIT(KorvaEngine_Resources_GetBuiltinResource_Object_String);
    return korva_api::CastTo(KorvaEngine_Resources_GetBuiltinResource_Type_String(
                                 korva_api::TypeObjectOf(TV_GENERIC_CLASS(T)), path,
                                 TV_METHOD(KorvaEngine.Resources::GetBuiltinResource(System.Type, System.String))),
                             TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_ResourceRequest_get_asset)
{
    TV_METHOD_INIT(KorvaEngine_ResourceRequest_get_asset);
    (void)method;
    return KorvaEngine_Resources_Load_String_Type(self->m_Path, self->m_Type,
                                                  TV_METHOD(KorvaEngine.Resources::Load(System.String, System.Type)));
}

// ScriptableObject ------------------------------------------------------------------

TV_BODY(KorvaEngine_ScriptableObject_CreateInstance_Type)
{
    TV_METHOD_INIT(KorvaEngine_ScriptableObject_CreateInstance_Type);
    (void)method;
    return KorvaEngine_ScriptableObject_CreateInstanceFromType(
        type, TV_METHOD(KorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)));
}

TV_BODY(KorvaEngine_ScriptableObject_CreateInstance_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_ScriptableObject_CreateInstance_Object_0);
    return korva_api::CastTo(
        KorvaEngine_ScriptableObject_CreateInstanceFromType(korva_api::TypeObjectOf(TV_GENERIC_CLASS(T)),
                                                            TV_METHOD(KorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type))),
        TV_GENERIC_CLASS(T));
}

// RemoteSettings --------------------------------------------------------------------

TV_BODY(KorvaEngine_RemoteSettings_CallOnUpdate)
{
    TV_METHOD_INIT(KorvaEngine_RemoteSettings_CallOnUpdate);
    (void)method;
    KorvaEngine_RemoteSettingsUpdatedHandler* handler =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_RemoteSettings_StaticFields>(TV_CLASS(KorvaEngine.RemoteSettings))->updated;
    if (handler != nullptr)
        korva_api::CallVirtual<void>(handler, TV_METHOD(KorvaEngine.RemoteSettingsUpdatedHandler::Invoke()));
}
