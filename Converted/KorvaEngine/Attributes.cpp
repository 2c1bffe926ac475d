// Bodies of the API's attributes, the layout tracker that records nothing and
// the bone record.

#include "ApiSupport.h"
#include "tarvic-program.h"

// The engine reads the bone record in place.
static_assert(sizeof(KorvaEngine_HumanLimit) == 44);
// The check runs at compile time, so a field added, removed or reordered in a way that changes the
// size stops the build. Both names are held here as references to strings, so their lengths have
// no part in the 64 bytes.
static_assert(sizeof(KorvaEngine_HumanBone) == 64);

TV_BODY(KorvaEngine_AssemblyIsEditorAssembly_ctor)
{
    // In this file the bodies that use TV_METHOD or TV_CLASS begin with TV_METHOD_INIT. Plain
    // field accessors such as get_order use neither and leave it out, so an accessor that gains
    // such a use needs the line as well.
    TV_METHOD_INIT(KorvaEngine_AssemblyIsEditorAssembly_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
}

TV_BODY(KorvaEngine_DefaultExecutionOrder_ctor)
{
    TV_METHOD_INIT(KorvaEngine_DefaultExecutionOrder_ctor);
    (void)method;
    // The base constructor runs before the field is written, the order C# gives to a constructor
    // chain.
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->m_Order = order;
}

TV_BODY(KorvaEngine_DefaultExecutionOrder_get_order)
{
    (void)method;
    return self->m_Order;
}

// One type is given, so only requiredType0 is written. The other two slots keep the null of a
// freshly allocated object, and a reader of the attribute has to accept null there.
TV_BODY(KorvaEngine_RequiredComponentAttribute_ctor_Type)
{
    TV_METHOD_INIT(KorvaEngine_RequiredComponentAttribute_ctor_Type);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->requiredType0 = requiredComponent;
}

TV_BODY(KorvaEngine_RequiredComponentAttribute_ctor_Type_Type)
{
    TV_METHOD_INIT(KorvaEngine_RequiredComponentAttribute_ctor_Type_Type);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->requiredType0 = requiredComponent;
    self->requiredType1 = requiredComponent2;
}

// The three overloads fill the slots from 0 upwards without gaps and check neither for null nor
// for the same type given twice.
TV_BODY(KorvaEngine_RequiredComponentAttribute_ctor_Type_Type_Type)
{
    TV_METHOD_INIT(KorvaEngine_RequiredComponentAttribute_ctor_Type_Type_Type);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->requiredType0 = requiredComponent;
    self->requiredType1 = requiredComponent2;
    self->requiredType2 = requiredComponent3;
}

TV_BODY(KorvaEngine_MethodMenuAttribute_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_MethodMenuAttribute_ctor_String);
    (void)method;
    // The base constructor is not called here because the full overload calls it, and a call in
    // both places would run it twice for one object. The priority 1000000 stands in this overload
    // and in the next, so a new default has to be put in both.
    KorvaEngine_MethodMenuAttribute_ctor_String_Boolean_Int32(
        self, itemName, false, 1000000, TV_METHOD(KorvaEngine.MethodMenuAttribute::.ctor(System.String, System.Boolean, System.Int32)));
}

TV_BODY(KorvaEngine_MethodMenuAttribute_ctor_String_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_MethodMenuAttribute_ctor_String_Boolean);
    (void)method;
    KorvaEngine_MethodMenuAttribute_ctor_String_Boolean_Int32(
        self, itemName, isValidateFunction, 1000000,
        TV_METHOD(KorvaEngine.MethodMenuAttribute::.ctor(System.String, System.Boolean, System.Int32)));
}

TV_BODY(KorvaEngine_MethodMenuAttribute_ctor_String_Boolean_Int32)
{
    TV_METHOD_INIT(KorvaEngine_MethodMenuAttribute_ctor_String_Boolean_Int32);
    (void)method;
    // Both shorter overloads end here, which makes this the one place where the three fields are
    // set.
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->menuItem = itemName;
    self->validate = isValidateFunction;
    self->priority = priority;
}

TV_BODY(KorvaEngine_OptionalArgumentDefaultAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_OptionalArgumentDefaultAttribute_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    // Only the reference is stored. A number given as the default arrives boxed, and null is a
    // valid default that Equals and GetHashCode each treat apart.
    self->value = reinterpret_cast<System_Object*>(value);
}

TV_BODY(KorvaEngine_OptionalArgumentDefaultAttribute_get_Value)
{
    (void)method;
    return self->value;
}

TV_BODY(KorvaEngine_OptionalArgumentDefaultAttribute_Equals)
{
    TV_METHOD_INIT(KorvaEngine_OptionalArgumentDefaultAttribute_Equals);
    (void)method;
    // IsInstance answers false for null, so a null obj ends here and the cast below sees only an
    // object of this class or of one derived from it.
    if (!korva_api::IsInstance(obj, TV_CLASS(KorvaEngine.OptionalArgumentDefaultAttribute)))
        return false;
    System_Object* theirs = reinterpret_cast<KorvaEngine_OptionalArgumentDefaultAttribute*>(obj)->value;
    // A null value has no object to call Equals on, so it is settled here: null equals null and
    // nothing else.
    if (self->value == nullptr)
        return theirs == nullptr;
    // The call goes to the value's own Equals, which compares contents for boxed numbers. Two
    // attributes that each hold a boxed int 5 are equal although the boxes differ; a boxed int 5
    // and a boxed long 5 are not. theirs may still be null and is passed on as it is.
    return korva_api::CallVirtual<bool>(self->value, TV_METHOD(System.Object::Equals(System.Object)), theirs);
}

TV_BODY(KorvaEngine_OptionalArgumentDefaultAttribute_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_OptionalArgumentDefaultAttribute_GetHashCode);
    (void)method;
    // The base method is called directly. A virtual call on self would be dispatched back to this
    // override and never end.
    if (self->value == nullptr)
        return System_Object_GetHashCode(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::GetHashCode()));
    return korva_api::CallVirtual<int32_t>(self->value, TV_METHOD(System.Object::GetHashCode()));
}

TV_BODY(KorvaEngine_StructAlignmentAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_StructAlignmentAttribute_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    // Without this line the field would hold the 0 of a fresh object; 1 is the alignment of an
    // attribute given no setting.
    self->alignment = 1;
}

TV_BODY(KorvaEngine_DrivenRectTransformTracker_Add)
{
    (void)self;
    (void)driver;
    (void)rectTransform;
    (void)drivenProperties;
    (void)method;
}

// Add keeps nothing, so there is nothing to release here and the two can be called in any order
// and number.
TV_BODY(KorvaEngine_DrivenRectTransformTracker_Clear)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_HumanBone_get_boneName)
{
    (void)method;
    return self->m_BoneName;
}

TV_BODY(KorvaEngine_HumanBone_set_boneName)
{
    (void)method;
    // The reference replaces the old one without a null check, and the characters are not copied.
    self->m_BoneName = value;
}

TV_BODY(KorvaEngine_HumanBone_get_humanName)
{
    (void)method;
    return self->m_HumanName;
}

TV_BODY(KorvaEngine_HumanBone_set_humanName)
{
    (void)method;
    self->m_HumanName = value;
}

TV_BODY(KorvaEngine_ComponentMenuPathAttribute_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_ComponentMenuPathAttribute_ctor_String);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->path = path;
    // The overload without an order gives the same object as the one below called with order 0.
    self->order = 0;
}

TV_BODY(KorvaEngine_ComponentMenuPathAttribute_ctor_String_Int32)
{
    TV_METHOD_INIT(KorvaEngine_ComponentMenuPathAttribute_ctor_String_Int32);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->path = path;
    self->order = order;
}

TV_BODY(KorvaEngine_Serialization_FormerlySerializedAsAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Serialization_FormerlySerializedAsAttribute_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    // One instance holds one name, so a field with several earlier names needs one attribute for
    // each.
    self->m_oldName = oldName;
}

TV_BODY(KorvaEngine_Serialization_FormerlySerializedAsAttribute_get_oldName)
{
    (void)method;
    return self->m_oldName;
}
