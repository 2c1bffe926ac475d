// Internal calls of KorvaEngine.SceneManagement.Scene and
// KorvaEngine.SceneManagement.SceneManager: a scene crosses as its handle.

#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"

struct KorvaEngine_AsyncOperation;
struct KorvaEngine_SceneManagement_Scene;

namespace
{
// A new managed AsyncOperation that takes over the caller's reference; the
// reference is dropped when no wrapper can be made.
KorvaEngine_AsyncOperation* NewAsyncOperationWrapper(::AsyncOperation& operation)
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().asyncOperation;
    ScriptingObjectPtr wrapper = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (wrapper == nullptr)
    {
        operation.Release();
        return nullptr;
    }
    korva::bindings::StoreRecord(wrapper, &operation);
    return korva::bindings::AsLayout<KorvaEngine_AsyncOperation>(wrapper);
}
} // namespace

namespace korva::icalls::KorvaEngine::SceneManagement::Scene
{
System_String* GetNameInternal(int32_t sceneHandle)
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    return scene != nullptr ? bindings::NewManagedString(scene->GetName()) : nullptr;
}
} // namespace korva::icalls::KorvaEngine::SceneManagement::Scene

namespace korva::icalls::KorvaEngine::SceneManagement::SceneManager
{
void INTERNAL_CALL_GetActiveScene(KorvaEngine_SceneManagement_Scene* value)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    const SceneHandle handle = scene != nullptr ? scene->GetHandle() : 0;
    bindings::WriteValue(value, handle);
}

// By name when the build index is -1. A scene that cannot be loaded gives null;
// the scene manager has logged why.
KorvaEngine_AsyncOperation* LoadSceneAsyncNameIndexInternal(System_String* sceneName, int32_t sceneBuildIndex, int32_t isAdditive,
                                                            int32_t mustCompleteNextFrame)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    if (scenes == nullptr)
        return nullptr;
    const EngineString name = bindings::ToEngineString(sceneName);
    LoadSceneOperation* operation =
        scenes->LoadSceneAsync(name, sceneBuildIndex, isAdditive != 0 ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame != 0);
    return operation != nullptr ? NewAsyncOperationWrapper(*operation) : nullptr;
}
} // namespace korva::icalls::KorvaEngine::SceneManagement::SceneManager
