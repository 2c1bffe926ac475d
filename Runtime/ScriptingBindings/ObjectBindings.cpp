// Internal calls of KorvaEngine.Object: identity, naming, cloning, searches and
// destruction.

#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"

// Scripts reach engine objects here through their managed wrappers, and new or found objects go
// back as wrappers or managed arrays. Calls that need an object take it as a reference, while
// immediate destruction, DontDestroyOnLoad and ToString accept a missing one as a null pointer.
// Delayed destruction and the existence test work with instance IDs instead, so they need no
// native pointer from the wrapper. The three searches share one function and differ only in
// whether assets are included.
struct KorvaEngine_Object;
struct KorvaEngine_Quaternion;
struct KorvaEngine_Transform;
struct KorvaEngine_Vector3;
struct TarvicArray;

namespace korva::icalls::KorvaEngine::Object
{
KorvaEngine_Object* Internal_CloneSingle(KorvaEngine_Object* data)
{
    ::Object& source = bindings::ResolveNativeObject<::Object>(data);
    return bindings::WrapperAs<KorvaEngine_Object>(CloneObject(source));
}

KorvaEngine_Object* Internal_CloneSingleWithParent(KorvaEngine_Object* data, KorvaEngine_Transform* parent, int32_t worldPositionStays)
{
    ::Object& source = bindings::ResolveNativeObject<::Object>(data);
    ::Transform& father = bindings::ResolveNativeObject<::Transform>(parent);
    // The parent is resolved like the source, so this form needs a real parent; cloning without
    // one goes through Internal_CloneSingle. A non-zero flag counts as true.
    return bindings::WrapperAs<KorvaEngine_Object>(CloneObjectWithParent(source, &father, worldPositionStays != 0));
}

KorvaEngine_Object* INTERNAL_CALL_Internal_InstantiateSingle(KorvaEngine_Object* data, KorvaEngine_Vector3* pos,
                                                             KorvaEngine_Quaternion* rot)
{
    ::Object& source = bindings::ResolveNativeObject<::Object>(data);
    // Position and rotation are copied out of managed storage before the call, so the engine works
    // on native values.
    return bindings::WrapperAs<KorvaEngine_Object>(
        InstantiateObject(source, bindings::ReadValue<Vector3f>(pos), bindings::ReadValue<Quaternionf>(rot)));
}

KorvaEngine_Object* INTERNAL_CALL_Internal_InstantiateSingleWithParent(KorvaEngine_Object* data, KorvaEngine_Transform* parent,
                                                                       KorvaEngine_Vector3* pos, KorvaEngine_Quaternion* rot)
{
    ::Object& source = bindings::ResolveNativeObject<::Object>(data);
    ::Transform& father = bindings::ResolveNativeObject<::Transform>(parent);
    return bindings::WrapperAs<KorvaEngine_Object>(
        InstantiateObjectWithParent(source, &father, bindings::ReadValue<Vector3f>(pos), bindings::ReadValue<Quaternionf>(rot)));
}

int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // The offset is asked of the native class rather than written as a constant, so it follows a
    // change in the layout of Object.
    return static_cast<int32_t>(GetOffsetOfInstanceIDInObject());
}

void EnsureRunningOnMainThread()
{
    // This only tests the current thread and raises; it does not move any work to the main thread.
    if (!::Thread::CurrentThreadIsMainThread())
        RaiseKorvaException("EnsureRunningOnMainThread can only be called from the main thread");
}

// Destroy and DestroyObject are one operation under two managed names. A null or
// destroyed wrapper passes identifier 0, which the destruction ignores.
void Destroy(KorvaEngine_Object* obj, float t)
{
    DestroyObjectFromScript(GetInstanceIDFromScriptingWrapper(bindings::AsScriptingObject(obj)), t);
}

void DestroyObject(KorvaEngine_Object* obj, float t)
{
    DestroyObjectFromScript(GetInstanceIDFromScriptingWrapper(bindings::AsScriptingObject(obj)), t);
}

void DestroyImmediate(KorvaEngine_Object* obj, int32_t allowDestroyingAssets)
{
    // A null or destroyed wrapper arrives as a null pointer, so the function called has to cope
    // with null.
    DestroyObjectImmediateFromScript(bindings::ReadOptionalNativeObject<::Object>(obj), allowDestroyingAssets != 0);
}

TarvicArray* FindObjectsOfType(System_Type* type)
{
    // Searches the same scope as FindSceneObjectsOfType; the two differ in managed name only.
    // Assets need the third form.
    return FindAllObjectsOfType(bindings::AsScriptingObject(type), kFindSceneObjectsOnly);
}

TarvicArray* FindSceneObjectsOfType(System_Type* type)
{
    return FindAllObjectsOfType(bindings::AsScriptingObject(type), kFindSceneObjectsOnly);
}

TarvicArray* FindObjectsOfTypeIncludingAssets(System_Type* type)
{
    // The wider scope adds assets to the scene objects, so the result can hold objects that are
    // not in any scene.
    return FindAllObjectsOfType(bindings::AsScriptingObject(type), kFindAllObjects);
}

System_String* get_name(KorvaEngine_Object* self)
{
    return bindings::NewManagedStringOrNull(bindings::ResolveNativeObject<::Object>(self).GetName());
}

void set_name(KorvaEngine_Object* self, System_String* value)
{
    ::Object& object = bindings::ResolveNativeObject<::Object>(self);
    // The temporary text outlives the call but not the statement, so SetName must copy what it
    // keeps.
    object.SetName(bindings::ToEngineString(value).c_str());
}

void DontDestroyOnLoad(KorvaEngine_Object* target)
{
    ::Object* object = bindings::ReadOptionalNativeObject<::Object>(target);
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    // A missing target or a missing scene manager makes the call do nothing, with no exception
    // from here.
    if (object != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(*object);
}

int32_t get_hideFlags(KorvaEngine_Object* self)
{
    return static_cast<int32_t>(bindings::ResolveNativeObject<::Object>(self).GetHideFlags());
}

void set_hideFlags(KorvaEngine_Object* self, int32_t value)
{
    // The cast keeps the bit pattern, so -1 from a script becomes a mask with all 32 bits set, and
    // the getter's cast turns it back into -1.
    bindings::ResolveNativeObject<::Object>(self).SetHideFlags(static_cast<uint32_t>(value));
}

System_String* ToString(KorvaEngine_Object* self)
{
    // The optional read lets a destroyed wrapper still produce a text; ObjectToString chooses it
    // for a null pointer.
    return bindings::NewManagedString(ObjectToString(bindings::ReadOptionalNativeObject<::Object>(self)));
}

int32_t DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // Identifier 0 stands for no object, so it is answered without taking the lock.
    if (instanceID == 0)
        return 0;
    // The lock keeps object creation on other threads from changing the table during the lookup.
    // Only the yes or no leaves the locked part, as the object may be gone once it is released.
    LockObjectCreation();
    const bool live = ::Object::IDToPointer(instanceID) != nullptr;
    UnlockObjectCreation();
    // The disk is asked only when no live object was found, and after the lock is released. An
    // asset that is stored but not loaded has live false and still gives 1.
    return bindings::BooleanResult(live || GetIPersistentManager().IsObjectAvailableOnDisk(instanceID));
}
} // namespace korva::icalls::KorvaEngine::Object
