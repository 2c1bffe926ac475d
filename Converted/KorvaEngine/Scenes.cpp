// Managed members of the scene classes that forward to their internal calls.

#include "libtarvic/include/vm/Exception.h"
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
