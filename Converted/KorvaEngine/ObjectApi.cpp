// The engine object's managed members: equality that treats a handle whose
// engine object is gone as null, the instance identifier read from the
// engine object's memory, instantiation and the find and typed-lookup forms.
// m_CachedPtr is the engine object's address (zero once it is gone).

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
KorvaEngine_Object_StaticFields* ObjectStatics(TarvicClass* objectClass)
{
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_Object_StaticFields>(objectClass);
}

using korva_api::CastTo;
using korva_api::IsInstance;
using korva_api::TypeObjectOf;

// HasNativeObject of a handle that is not null.
inline bool HandleHasNativeObject(const KorvaEngine_Object* handle)
{
    return handle->m_CachedPtr != 0;
}

// CompareEngineObjects, which every equality form answers by: two nulls are
// equal, a handle is equal to null when its engine object is gone
// (HasNativeObject), two handles only when they are the same. Inline, since
// every null test of an engine object comes here.
inline bool EngineObjectsEqual(const KorvaEngine_Object* lhs, const KorvaEngine_Object* rhs)
{
    if (lhs != nullptr && rhs != nullptr)
        return lhs == rhs;
    const KorvaEngine_Object* other = lhs != nullptr ? lhs : rhs;
    return other == nullptr || !HandleHasNativeObject(other);
}

[[noreturn]] void ObjectApiRaiseArgument(System_String* message, TarvicClass* argumentClass, const TarvicMethodInfo* constructor)
{
    TarvicObject* exception = tarvic::vm::Object::New(argumentClass);
    System_ArgumentException_ctor_String(reinterpret_cast<System_ArgumentException*>(exception), message, constructor);
    tarvic::vm::Exception::Raise(exception);
}
} // namespace

// Equality --------------------------------------------------------------------------

TV_BODY(KorvaEngine_Object_cctor)
{
    TV_METHOD_INIT(KorvaEngine_Object_cctor);
    (void)method;
    // Running inside the class's initialisation: its data, not StaticFieldsOf.
    static_cast<KorvaEngine_Object_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.Object)))->instanceIDOffset =
        -1;
}

TV_BODY(KorvaEngine_Object_HasNativeObject)
{
    (void)method;
    if (self == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return HandleHasNativeObject(self);
}

TV_BODY(KorvaEngine_Object_CompareEngineObjects)
{
    (void)method;
    return EngineObjectsEqual(lhs, rhs);
}

TV_BODY(KorvaEngine_Object_op_Equality)
{
    (void)method;
    return EngineObjectsEqual(x, y);
}

TV_BODY(KorvaEngine_Object_op_Inequality)
{
    (void)method;
    return !EngineObjectsEqual(x, y);
}

TV_BODY(KorvaEngine_Object_op_Implicit)
{
    (void)method;
    return !EngineObjectsEqual(exists, nullptr);
}

TV_BODY(KorvaEngine_Object_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Object_Equals);
    (void)method;
    const bool isEngineObject = IsInstance(other, TV_CLASS(KorvaEngine.Object));
    auto* rhs = isEngineObject ? reinterpret_cast<KorvaEngine_Object*>(other) : nullptr;
    if (other != nullptr && !isEngineObject &&
        KorvaEngine_Object_op_Equality(rhs, nullptr, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return false;
    return KorvaEngine_Object_CompareEngineObjects(
        self, rhs, TV_METHOD(KorvaEngine.Object::CompareEngineObjects(KorvaEngine.Object, KorvaEngine.Object)));
}

TV_BODY(KorvaEngine_Object_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_Object_GetHashCode);
    (void)method;
    return System_Object_GetHashCode(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::GetHashCode()));
}

TV_BODY(KorvaEngine_Object_GetInstanceIdentifier)
{
    TV_METHOD_INIT(KorvaEngine_Object_GetInstanceIdentifier);
    (void)method;
    if (self->m_CachedPtr == 0)
        return 0;
    KorvaEngine_Object_StaticFields* statics = ObjectStatics(TV_CLASS(KorvaEngine.Object));
    if (statics->instanceIDOffset == -1)
        statics->instanceIDOffset = KorvaEngine_Object_GetOffsetOfInstanceIDInCPlusPlusObject(
            TV_METHOD(KorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()));
    int32_t identifier = 0;
    std::memcpy(&identifier, reinterpret_cast<const uint8_t*>(self->m_CachedPtr) + statics->instanceIDOffset, sizeof identifier);
    return identifier;
}

TV_BODY(KorvaEngine_Object_GetNativeObjectPtr)
{
    (void)method;
    return self->m_CachedPtr;
}

TV_BODY(KorvaEngine_Object_CheckNullArgument)
{
    TV_METHOD_INIT(KorvaEngine_Object_CheckNullArgument);
    (void)method;
    if (arg == nullptr)
        ObjectApiRaiseArgument(message, TV_CLASS(System.ArgumentException), TV_METHOD(System.ArgumentException::.ctor(System.String)));
}

// Instantiation ---------------------------------------------------------------------

TV_BODY(KorvaEngine_Object_Instantiate_Object)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object);
    (void)method;
    KorvaEngine_Object_CheckNullArgument(reinterpret_cast<System_Object*>(original), TV_STR("The Object you want to instantiate is null."),
                                         TV_METHOD(KorvaEngine.Object::CheckNullArgument(System.Object, System.String)));
    return KorvaEngine_Object_Internal_CloneSingle(original, TV_METHOD(KorvaEngine.Object::Internal_CloneSingle(KorvaEngine.Object)));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion);
    (void)method;
    KorvaEngine_Object_CheckNullArgument(reinterpret_cast<System_Object*>(original), TV_STR("The Object you want to instantiate is null."),
                                         TV_METHOD(KorvaEngine.Object::CheckNullArgument(System.Object, System.String)));
    if (IsInstance(original, TV_CLASS(KorvaEngine.ScriptableObject)))
        ObjectApiRaiseArgument(TV_STR("Cannot instantiate a ScriptableObject with a position and rotation"),
                               TV_CLASS(System.ArgumentException), TV_METHOD(System.ArgumentException::.ctor(System.String)));
    return KorvaEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle(
        original, &position, &rotation,
        TV_METHOD(KorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(KorvaEngine.Object, KorvaEngine.Vector3&,
                                                                               KorvaEngine.Quaternion&)));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion_Transform)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion_Transform);
    (void)method;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(parent), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return KorvaEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle(
            original, &position, &rotation,
            TV_METHOD(KorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(KorvaEngine.Object, KorvaEngine.Vector3&,
                                                                                   KorvaEngine.Quaternion&)));
    KorvaEngine_Object_CheckNullArgument(reinterpret_cast<System_Object*>(original), TV_STR("The Object you want to instantiate is null."),
                                         TV_METHOD(KorvaEngine.Object::CheckNullArgument(System.Object, System.String)));
    return KorvaEngine_Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(
        original, parent, &position, &rotation,
        TV_METHOD(KorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(KorvaEngine.Object, KorvaEngine.Transform,
                                                                                         KorvaEngine.Vector3&, KorvaEngine.Quaternion&)));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Transform_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Transform_Boolean);
    (void)method;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(parent), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return KorvaEngine_Object_Internal_CloneSingle(original, TV_METHOD(KorvaEngine.Object::Internal_CloneSingle(KorvaEngine.Object)));
    KorvaEngine_Object_CheckNullArgument(reinterpret_cast<System_Object*>(original), TV_STR("The Object you want to instantiate is null."),
                                         TV_METHOD(KorvaEngine.Object::CheckNullArgument(System.Object, System.String)));
    return KorvaEngine_Object_Internal_CloneSingleWithParent(
        original, parent, instantiateInWorldSpace,
        TV_METHOD(KorvaEngine.Object::Internal_CloneSingleWithParent(KorvaEngine.Object, KorvaEngine.Transform, System.Boolean)));
}

// Keeps the local values.
TV_BODY(KorvaEngine_Object_Instantiate_Object_Transform)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Transform);
    (void)method;
    return KorvaEngine_Object_Instantiate_Object_Transform_Boolean(
        original, parent, false, TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object, KorvaEngine.Transform, System.Boolean)));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Object)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Object);
    KorvaEngine_Object_CheckNullArgument(original, TV_STR("The Object you want to instantiate is null."),
                                         TV_METHOD(KorvaEngine.Object::CheckNullArgument(System.Object, System.String)));
    KorvaEngine_Object* clone = KorvaEngine_Object_Internal_CloneSingle(
        reinterpret_cast<KorvaEngine_Object*>(original), TV_METHOD(KorvaEngine.Object::Internal_CloneSingle(KorvaEngine.Object)));
    return CastTo(clone, TV_GENERIC_CLASS(T));
}

// Keeps the world pose, unlike the non-generic form.
TV_BODY(KorvaEngine_Object_Instantiate_Object_Object_Transform)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Object_Transform);
    KorvaEngine_Object* clone = KorvaEngine_Object_Instantiate_Object_Transform_Boolean(
        reinterpret_cast<KorvaEngine_Object*>(original), parent, true,
        TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object, KorvaEngine.Transform, System.Boolean)));
    return CastTo(clone, TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Object_Transform_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Object_Transform_Boolean);
    KorvaEngine_Object* clone = KorvaEngine_Object_Instantiate_Object_Transform_Boolean(
        reinterpret_cast<KorvaEngine_Object*>(original), parent, worldPositionStays,
        TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object, KorvaEngine.Transform, System.Boolean)));
    return CastTo(clone, TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Object_Vector3_Quaternion)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Object_Vector3_Quaternion);
    KorvaEngine_Object* clone = KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion(
        reinterpret_cast<KorvaEngine_Object*>(original), position, rotation,
        TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object, KorvaEngine.Vector3, KorvaEngine.Quaternion)));
    return CastTo(clone, TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_Object_Instantiate_Object_Object_Vector3_Quaternion_Transform)
{
    TV_METHOD_INIT(KorvaEngine_Object_Instantiate_Object_Object_Vector3_Quaternion_Transform);
    KorvaEngine_Object* clone = KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion_Transform(
        reinterpret_cast<KorvaEngine_Object*>(original), position, rotation, parent,
        TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object, KorvaEngine.Vector3, KorvaEngine.Quaternion, KorvaEngine.Transform)));
    return CastTo(clone, TV_GENERIC_CLASS(T));
}

// Destruction and search ------------------------------------------------------------

TV_BODY(KorvaEngine_Object_DestroyObject_Object)
{
    TV_METHOD_INIT(KorvaEngine_Object_DestroyObject_Object);
    (void)method;
    KorvaEngine_Object_DestroyObject_Object_Single(obj, 0.0f,
                                                   TV_METHOD(KorvaEngine.Object::DestroyObject(KorvaEngine.Object, System.Single)));
}

TV_BODY(KorvaEngine_Object_DestroyImmediate_Object)
{
    TV_METHOD_INIT(KorvaEngine_Object_DestroyImmediate_Object);
    (void)method;
    KorvaEngine_Object_DestroyImmediate_Object_Boolean(obj, false,
                                                       TV_METHOD(KorvaEngine.Object::DestroyImmediate(KorvaEngine.Object, System.Boolean)));
}

TV_BODY(KorvaEngine_Object_FindObjectOfType_Type)
{
    TV_METHOD_INIT(KorvaEngine_Object_FindObjectOfType_Type);
    (void)method;
    TarvicArray* found = KorvaEngine_Object_FindObjectsOfType_Type(type, TV_METHOD(KorvaEngine.Object::FindObjectsOfType(System.Type)));
    if (found == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    if (tarvic::vm::Array::GetLength(found) == 0)
        return nullptr;
    return *reinterpret_cast<KorvaEngine_Object**>(tarvic::vm::Array::GetElementAddress(found, sizeof(void*), 0));
}

TV_BODY(KorvaEngine_Object_FindObjectOfType_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Object_FindObjectOfType_Object_0);
    return CastTo(KorvaEngine_Object_FindObjectOfType_Type(TypeObjectOf(TV_GENERIC_CLASS(T)),
                                                           TV_METHOD(KorvaEngine.Object::FindObjectOfType(System.Type))),
                  TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_Object_FindObjectsOfType_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Object_FindObjectsOfType_Object_0);
    TarvicArray* found = KorvaEngine_Object_FindObjectsOfType_Type(TypeObjectOf(TV_GENERIC_CLASS(T)),
                                                                   TV_METHOD(KorvaEngine.Object::FindObjectsOfType(System.Type)));
    return korva_api::CastObjectArray(found, TV_GENERIC_CLASS(T), TV_GENERIC_CLASS(T[]));
}

TV_BODY(KorvaEngine_Resources_CastObjectArray_Object)
{
    TV_METHOD_INIT(KorvaEngine_Resources_CastObjectArray_Object);
    return korva_api::CastObjectArray(objects, TV_GENERIC_CLASS(T), TV_GENERIC_CLASS(T[]));
}
