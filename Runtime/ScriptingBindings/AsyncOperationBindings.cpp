// Internal calls of KorvaEngine.AsyncOperation, KorvaEngine.AssetBundleCreateRequest
// and KorvaEngine.AssetBundleRequest. Each wrapper's record is one counted
// reference to the engine operation, released by InternalDestroy.

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/BundleAssetLoadOperation.h"
#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"

struct KorvaEngine_AssetBundle;
struct KorvaEngine_AssetBundleCreateRequest;
struct KorvaEngine_AssetBundleRequest;
struct KorvaEngine_AsyncOperation;
struct KorvaEngine_Object;
struct TarvicArray;

namespace
{
constexpr int32_t kNegativePriorityLogLine = 71;

template <class Layout>::AsyncOperation& ResolveOperation(Layout* wrapper)
{
    return korva::bindings::ResolveRecord<::AsyncOperation>(wrapper);
}

// The loaded assets of an asset request, in load order.
void CollectRequestedAssets(KorvaEngine_AssetBundleRequest* self, dynamic_array<::Object*>& assets, bool firstOnly)
{
    static_cast<BundleAssetLoadOperation&>(ResolveOperation(self)).GetLoadedAssets(assets, firstOnly);
}
} // namespace

namespace korva::icalls::KorvaEngine::AsyncOperation
{
// The field is cleared before the reference goes, so a second release does
// nothing and a later call raises "GetRef" instead of reading a freed
// operation. A wrapper that never held one has nothing to release.
void InternalDestroy(KorvaEngine_AsyncOperation* self)
{
    if (::AsyncOperation* operation = bindings::TakeRecord<::AsyncOperation>(self))
        operation->Release();
}

int32_t get_isDone(KorvaEngine_AsyncOperation* self)
{
    return bindings::BooleanResult(ResolveOperation(self).IsDone());
}

float get_progress(KorvaEngine_AsyncOperation* self)
{
    return ResolveOperation(self).GetProgress();
}

int32_t get_priority(KorvaEngine_AsyncOperation* self)
{
    return ResolveOperation(self).GetPriority();
}

void set_priority(KorvaEngine_AsyncOperation* self, int32_t value)
{
    ::AsyncOperation& operation = ResolveOperation(self);
    if (value < 0)
    {
        LogMessage("Priority can't be set to negative value", 0, "", kNegativePriorityLogLine, kLogModeError);
        value = 0;
    }
    operation.SetPriority(value);
}

int32_t get_allowSceneActivation(KorvaEngine_AsyncOperation* self)
{
    return bindings::BooleanResult(ResolveOperation(self).GetAllowSceneActivation());
}

void set_allowSceneActivation(KorvaEngine_AsyncOperation* self, int32_t value)
{
    ResolveOperation(self).SetAllowSceneActivation(value != 0);
}
} // namespace korva::icalls::KorvaEngine::AsyncOperation

namespace korva::icalls::KorvaEngine::AssetBundleCreateRequest
{
// Drives the preload manager on the calling thread until the load is done, so
// the bundle is there when the call returns (null when the load made none).
KorvaEngine_AssetBundle* get_assetBundle(KorvaEngine_AssetBundleCreateRequest* self)
{
    auto& operation = static_cast<AssetBundleLoadFromAsyncOperation&>(ResolveOperation(self));
    while (!operation.IsDone())
        GetPreloadManager().UpdatePreloading();
    return bindings::AsLayout<KorvaEngine_AssetBundle>(GetScriptingWrapperForInstanceID(operation.GetBundleInstanceID()));
}

void DisableCompatibilityChecks(KorvaEngine_AssetBundleCreateRequest* self)
{
    static_cast<AssetBundleLoadFromAsyncOperation&>(ResolveOperation(self)).DisableCompatibilityChecks();
}
} // namespace korva::icalls::KorvaEngine::AssetBundleCreateRequest

namespace korva::icalls::KorvaEngine::AssetBundleRequest
{
KorvaEngine_Object* get_asset(KorvaEngine_AssetBundleRequest* self)
{
    dynamic_array<::Object*> assets(MemLabel::TempAlloc);
    CollectRequestedAssets(self, assets, true);
    return bindings::WrapperAs<KorvaEngine_Object>(assets.empty() ? nullptr : assets[0]);
}

TarvicArray* get_allAssets(KorvaEngine_AssetBundleRequest* self)
{
    dynamic_array<::Object*> assets(MemLabel::TempAlloc);
    CollectRequestedAssets(self, assets, false);
    return bindings::NewObjectArray(GetCommonScriptingClasses().object, assets.data(), assets.size());
}
} // namespace korva::icalls::KorvaEngine::AssetBundleRequest
