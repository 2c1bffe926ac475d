// Managed members of the scene classes that forward to their internal calls.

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

// The finalizer gives the engine operation back, then runs the base one;
// InternalDestroy does not raise, so nothing needs the base call guarded.
TV_BODY(KorvaEngine_AsyncOperation_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_AsyncOperation_Finalize);
    (void)method;
    KorvaEngine_AsyncOperation_InternalDestroy(self, TV_METHOD(KorvaEngine.AsyncOperation::InternalDestroy()));
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}
