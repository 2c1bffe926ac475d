// The embedding interface: thin forwards to the runtime operations.

#include <clocale>
#include <cstring>
#include <string>

#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Environment.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeRecords.h"

using namespace tarvic::vm;

namespace
{
// Stored for the embedding; nothing reads it.
int32_t s_IntSetting = 0;

// An invoke entry's target is a value type's value; the runtime's is the
// object 16 bytes before it.
void* RuntimeTarget(const TarvicMethodInfo* method, void* target)
{
    // A null target, as for a static method, stays null, and a reference type's target is already
    // the object. For a value type, a value at 0x1010 becomes 0x1000. This is address arithmetic
    // only; nothing in front of the value is read here.
    if (target != nullptr && method->klass != nullptr && HasClassFlag(method->klass, ClassFlag::ValueType))
        return static_cast<uint8_t*>(target) - sizeof(TarvicObject);
    return target;
}

// Declared ahead because the two size functions call each other: a class is sized through its
// type, and an enum's type through another class.
int32_t ValueSizeOfCode(const TarvicType* type);

int32_t ValueSizeOfClass(TarvicClass* klass)
{
    return ValueSizeOfCode(klass->byvalType);
}

// Gives the bytes a value takes when stored unboxed, without an object header. The result 0 is a
// real answer for code 0x01, while -1 means that no size can be given, so callers must test for a
// negative result before using it.
int32_t ValueSizeOfCode(const TarvicType* type)
{
    switch (uint8_t(type->type))
    {
    case 0x01:
        return 0;
    case 0x02:
    case 0x04:
    case 0x05:
        return 1;
    case 0x03:
    case 0x06:
    case 0x07:
        return 2;
    case 0x08:
    case 0x09:
    case 0x0c:
        return 4;
    case 0x11:
    {
        TarvicClass* klass = Class::FromType(type);
        if (klass == nullptr)
            return -1;
        // An enum is as large as its element class, so the question is passed on. The test against
        // klass itself stops endless recursion when a class is its own element class.
        if (Class::IsEnum(klass) && klass->elementClass != nullptr && klass->elementClass != klass)
            return ValueSizeOfClass(klass->elementClass);
        // The size is read only after Init, so that a class used here for the first time has been
        // set up.
        Class::Init(klass);
        // instanceSize counts the header as well. With a 16-byte header, an instance size of 28
        // leaves a value of 12 bytes.
        return int32_t(klass->instanceSize) - int32_t(sizeof(TarvicObject));
    }
    case 0x15:
    {
        // The generic type's definition decides the kind; a value type's size is
        // the instance's own, which the definition's layout does not know.
        TarvicClass* definition = MetadataCache::ClassFromTypeDefinitionIndex(type->data.genericClass->typeDefinitionIndex);
        if (definition == nullptr)
            return -1;
        // Only a generic value type that is not an enum needs its instance's layout. Other
        // definitions are sized by their own type, which is the same whatever the type arguments
        // are.
        if (definition->byvalType->type != TarvicTypeEnum::ValueType || Class::IsEnum(definition))
            return ValueSizeOfCode(definition->byvalType);
        TarvicClass* instance = Class::FromType(type);
        if (instance == nullptr)
            return -1;
        Class::Init(instance);
        return int32_t(instance->instanceSize) - int32_t(sizeof(TarvicObject));
    }
    case 0x00:
    case 0x10:
    case 0x16:
    case 0x17:
    case 0x1a:
    case 0x1b:
        return -1;
    default:
        // Codes not listed above share the 8-byte size up to 0x1e: 0x0a gives 8, while 0x1f lies
        // past the end and gives -1.
        return uint8_t(type->type) > 0x1e ? -1 : 8;
    }
}
} // namespace

// Start-up and settings ---------------------------------------------------------

void tarvic_init(const char* rootDomainName)
{
    // setlocale acts on the whole process, so the host's own C library formatting and parsing are
    // affected from here on. It runs before the runtime starts.
    std::setlocale(LC_ALL, "");
    Runtime::Init(rootDomainName, "v2.0.50727");
}

void tarvic_shutdown()
{
    Runtime::Shutdown();
}

void tarvic_set_config_dir(const char* path)
{
    Runtime::SetConfigDirectory(path);
}

void tarvic_set_data_dir(const char* path)
{
    Runtime::SetDataDirectory(path);
}

void tarvic_set_commandline_arguments(int32_t argumentCount, const char* const* arguments, const char* /*baseDirectory*/)
{
    // Only the count and the arguments are passed on; the base directory has no effect.
    Environment::SetMainArgs(argumentCount, arguments);
}

void tarvic_set_int_setting(int32_t value)
{
    s_IntSetting = value;
}

// Memory and registration ---------------------------------------------------------

void tarvic_free(void* pointer)
{
    // Goes with memory handed out from utils::Memory, such as the name returned by
    // tarvic_type_get_name. A pointer from another allocator must not be passed.
    tarvic::utils::Memory::Free(pointer);
}

void tarvic_add_internal_call(const char* name, TarvicMethodPointer function)
{
    InternalCalls::Add(name, function);
}

const TarvicImage* tarvic_get_corlib()
{
    // Reads the image stored by BindCoreClasses, without loading anything itself, so it is useful
    // only after that binding has found the core library.
    return g_CoreClasses.corlib;
}

// Arrays ----------------------------------------------------------------------------

TarvicClass* tarvic_array_class_get(TarvicClass* elementClass, uint32_t rank)
{
    return Class::GetArrayClass(elementClass, rank);
}

uint32_t tarvic_array_length(TarvicArray* array)
{
    // The array is dereferenced without a test, so it must not be null. The stored length is
    // converted to 32 bits.
    return uint32_t(array->maxLength);
}

TarvicArray* tarvic_array_new(TarvicClass* elementClass, int32_t length)
{
    return Array::New(elementClass, length);
}

// Takes the class of the array itself, where tarvic_array_new takes the class of its elements: for
// an int[] this one needs the class of int[], the other the class of int.
TarvicArray* tarvic_array_new_specific(TarvicClass* arrayClass, int32_t length)
{
    return Array::NewSpecific(arrayClass, length);
}

uint32_t tarvic_array_element_size(TarvicClass* arrayClass)
{
    return Array::GetElementSize(arrayClass);
}

// Assemblies, images and the domain ---------------------------------------------------

const TarvicImage* tarvic_assembly_get_image(const TarvicAssembly* assembly)
{
    return Assembly::GetImage(assembly);
}

const char* tarvic_image_get_name(const TarvicImage* image)
{
    return Image::GetName(image);
}

TarvicDomain* tarvic_domain_get()
{
    return Domain::GetCurrent();
}

const TarvicAssembly* tarvic_domain_assembly_open(TarvicDomain* /*domain*/, const char* name)
{
    // The domain argument is ignored, since the runtime has a single domain; the name alone
    // selects the assembly.
    return Assembly::Load(name);
}

// Classes -----------------------------------------------------------------------------

TarvicClass* tarvic_class_from_system_type(TarvicObject* systemType)
{
    return Class::FromSystemType(systemType);
}

TarvicClass* tarvic_class_from_name(const TarvicImage* image, const char* namespaze, const char* name)
{
    return Class::FromName(image, namespaze, name);
}

TarvicClass* tarvic_class_from_type(const TarvicType* type)
{
    return Class::FromType(type);
}

const TarvicType* tarvic_class_get_type(TarvicClass* klass)
{
    return Class::GetType(klass);
}

const TarvicMethodInfo* tarvic_class_get_methods(TarvicClass* klass, void** iterator)
{
    return Class::GetMethods(klass, iterator);
}

TarvicFieldInfo* tarvic_class_get_fields(TarvicClass* klass, void** iterator)
{
    return Class::GetFields(klass, iterator);
}

TarvicClass* tarvic_class_get_nested_types(TarvicClass* klass, void** iterator)
{
    return Class::GetNestedTypes(klass, iterator);
}

TarvicFieldInfo* tarvic_class_get_field_from_name(TarvicClass* klass, const char* name)
{
    return Class::GetFieldFromName(klass, name);
}

const char* tarvic_class_get_name(TarvicClass* klass)
{
    return Class::GetName(klass);
}

const char* tarvic_class_get_namespace(TarvicClass* klass)
{
    return Class::GetNamespace(klass);
}

TarvicClass* tarvic_class_get_parent(TarvicClass* klass)
{
    return Class::GetParent(klass);
}

TarvicClass* tarvic_class_get_declaring_type(TarvicClass* klass)
{
    return Class::GetDeclaringType(klass);
}

const TarvicImage* tarvic_class_get_image(TarvicClass* klass)
{
    return Class::GetImage(klass);
}

const char* tarvic_class_get_assemblyname(TarvicClass* klass)
{
    // This is the image's name, the same string that tarvic_image_get_name gives for the class's
    // image.
    return Image::GetName(Class::GetImage(klass));
}

uint32_t tarvic_class_get_flags(TarvicClass* klass)
{
    return Class::GetFlags(klass);
}

const TarvicType* tarvic_class_enum_basetype(TarvicClass* klass)
{
    return Class::GetEnumBaseType(klass);
}

bool tarvic_class_is_generic(TarvicClass* klass)
{
    return Class::IsGeneric(klass);
}

bool tarvic_class_is_inflated(TarvicClass* klass)
{
    return Class::IsInflated(klass);
}

bool tarvic_class_is_valuetype(TarvicClass* klass)
{
    return Class::IsValuetype(klass);
}

bool tarvic_class_is_enum(TarvicClass* klass)
{
    return Class::IsEnum(klass);
}

bool tarvic_class_is_abstract(TarvicClass* klass)
{
    // CLI metadata marks interfaces as abstract too, so true does not by itself mean an abstract
    // class; tarvic_class_is_interface tells the two apart.
    return (klass->flags & kTypeAttributeAbstract) != 0;
}

bool tarvic_class_is_interface(TarvicClass* klass)
{
    return Class::IsInterface(klass);
}

bool tarvic_class_is_subclass_of(TarvicClass* klass, TarvicClass* parent, bool checkInterfaces)
{
    return Class::IsSubclassOf(klass, parent, checkInterfaces);
}

bool tarvic_class_has_parent(TarvicClass* klass, TarvicClass* parent)
{
    return Class::HasParent(klass, parent);
}

bool tarvic_class_has_attribute(TarvicClass* klass, TarvicClass* attributeClass)
{
    return Reflection::HasAttribute(klass, attributeClass);
}

uint32_t tarvic_class_instance_size(TarvicClass* klass)
{
    return Class::GetInstanceSize(klass);
}

int32_t tarvic_class_value_size(TarvicClass* klass)
{
    // Unlike tarvic_class_instance_size, this leaves out the object header and may be -1, which a
    // caller must not treat as a byte count.
    return ValueSizeOfClass(klass);
}

// Exceptions --------------------------------------------------------------------------

void tarvic_raise_exception(TarvicObject* exception)
{
    Exception::Raise(exception);
}

TarvicObject* tarvic_get_exception_argument_null(const char* parameterName)
{
    // The exception is only returned here. To throw it, the host passes it to
    // tarvic_raise_exception.
    return Exception::GetArgumentNullException(parameterName);
}

TarvicObject* tarvic_exception_from_name_msg(const TarvicImage* image, const char* namespaze, const char* name, const char* message)
{
    return Exception::FromNameMsg(image, namespaze, name, message);
}

void tarvic_unhandled_exception(TarvicObject* exception)
{
    Runtime::UnhandledException(exception);
}

// Fields ------------------------------------------------------------------------------

const char* tarvic_field_get_name(TarvicFieldInfo* field)
{
    return field->name;
}

TarvicClass* tarvic_field_get_parent(TarvicFieldInfo* field)
{
    return field->parent;
}

const TarvicType* tarvic_field_get_type(TarvicFieldInfo* field)
{
    return field->type;
}

uint32_t tarvic_field_get_flags(TarvicFieldInfo* field)
{
    // The attribute bits live in the field's type record, not in the field, so fields of the same
    // type but with different flags need separate type records.
    return field->type->attrs;
}

int32_t tarvic_field_get_offset(TarvicFieldInfo* field)
{
    return field->offset;
}

bool tarvic_field_has_attribute(TarvicFieldInfo* field, TarvicClass* attributeClass)
{
    return Reflection::HasAttribute(field, attributeClass);
}

// The return value is the number of objects and the output points into the metadata cache, so the
// caller must not free it. A field without cached attributes gives null and 0; the output pointer
// itself must be valid.
int32_t tarvic_field_get_attribute_objects(TarvicFieldInfo* field, TarvicObject* const** attributes)
{
    const TarvicCustomAttributesCache* cache = MetadataCache::GetCustomAttributes(field->customAttributeIndex);
    *attributes = cache != nullptr ? cache->attributes : nullptr;
    return cache != nullptr ? cache->count : 0;
}

// The collector -------------------------------------------------------------------------

void tarvic_gc_collect()
{
    tarvic::gc::GarbageCollector::Collect();
}

uint32_t tarvic_gchandle_new(TarvicObject* object, bool pinned)
{
    // The caller owns the handle and must give it back through tarvic_gchandle_free, or the handle
    // stays allocated.
    return tarvic::gc::GCHandle::New(object, pinned);
}

TarvicObject* tarvic_gchandle_get_target(uint32_t handle)
{
    return tarvic::gc::GCHandle::GetTarget(handle);
}

void tarvic_gchandle_free(uint32_t handle)
{
    tarvic::gc::GCHandle::Free(handle);
}

// Methods -------------------------------------------------------------------------------

const TarvicType* tarvic_method_get_return_type(const TarvicMethodInfo* method)
{
    return Method::GetReturnType(method);
}

const char* tarvic_method_get_name(const TarvicMethodInfo* method)
{
    return Method::GetName(method);
}

TarvicClass* tarvic_method_get_class(const TarvicMethodInfo* method)
{
    return Method::GetClass(method);
}

uint8_t tarvic_method_get_param_count(const TarvicMethodInfo* method)
{
    return Method::GetParamCount(method);
}

const TarvicType* tarvic_method_get_param(const TarvicMethodInfo* method, uint32_t index)
{
    return Method::GetParam(method, index);
}

bool tarvic_method_is_generic(const TarvicMethodInfo* method)
{
    return Method::IsGeneric(method);
}

bool tarvic_method_is_inflated(const TarvicMethodInfo* method)
{
    return Method::IsInflated(method);
}

bool tarvic_method_is_instance(const TarvicMethodInfo* method)
{
    return Method::IsInstance(method);
}

bool tarvic_method_has_attribute(const TarvicMethodInfo* method, TarvicClass* attributeClass)
{
    return Reflection::HasAttribute(method, attributeClass);
}

// Objects and calls -----------------------------------------------------------------------

TarvicClass* tarvic_object_get_class(TarvicObject* object)
{
    return object->klass;
}

const TarvicMethodInfo* tarvic_object_get_virtual_method(TarvicObject* object, const TarvicMethodInfo* method)
{
    return Object::GetVirtualMethod(object, method);
}

TarvicObject* tarvic_object_new(TarvicClass* klass)
{
    // Managed exceptions travel as C++ exceptions of type TarvicExceptionWrapper. One thrown
    // during allocation or class set-up ends here as null, and its details are lost to the host;
    // other C++ exceptions still pass through.
    try
    {
        return Object::New(klass);
    }
    catch (const TarvicExceptionWrapper&)
    {
        return nullptr;
    }
}

void* tarvic_object_unbox(TarvicObject* object)
{
    // Returns an address inside the object, not a copy: with a 16-byte header, an object at 0x1000
    // gives 0x1010. Writing through it changes the boxed value, and it is valid only while the
    // object lives. No check is made that the object is a boxed value. For a value type's method,
    // this is the form of target that the invoke entries expect.
    return reinterpret_cast<uint8_t*>(object) + sizeof(TarvicObject);
}

TarvicObject* tarvic_value_box(TarvicClass* klass, void* value)
{
    return Object::Box(klass, value);
}

TarvicObject* tarvic_runtime_invoke(const TarvicMethodInfo* method, void* target, void** args, TarvicObject** exception)
{
    // The target is converted first because Runtime::Invoke works with object addresses. There is
    // no argument count, so args must hold as many entries as the method has parameters.
    return Runtime::Invoke(method, RuntimeTarget(method, target), args, exception);
}

TarvicInvokerMethod tarvic_method_get_invoker(const TarvicMethodInfo* method)
{
    // The result can be kept and passed to tarvic_runtime_invoke_resolved with the same method, so
    // repeated calls need not ask for the invoker again.
    return Runtime::GetInvokerIfHasCode(method);
}

TarvicObject* tarvic_runtime_invoke_resolved(TarvicInvokerMethod invoker, const TarvicMethodInfo* method, void* target, void** args,
                                             TarvicObject** exception)
{
    return Runtime::InvokeResolved(invoker, method, RuntimeTarget(method, target), args, exception);
}

TarvicObject* tarvic_runtime_invoke_convert_args(const TarvicMethodInfo* method, void* target, TarvicObject** args, int32_t count,
                                                 TarvicObject** exception)
{
    // Here the arguments are managed objects with an explicit count, where tarvic_runtime_invoke
    // takes untyped pointers without one.
    return Runtime::InvokeConvertArgs(method, RuntimeTarget(method, target), args, count, exception);
}

void tarvic_runtime_object_init(TarvicObject* object)
{
    // This form has no output for an exception; a host that needs to receive one uses
    // tarvic_runtime_object_init_exception.
    Runtime::ObjectInitNoException(object);
}

void tarvic_runtime_object_init_exception(TarvicObject* object, TarvicObject** exception)
{
    Runtime::ObjectInit(object, exception);
}

// Strings -------------------------------------------------------------------------------

int32_t tarvic_string_length(TarvicString* string)
{
    // Counts 16-bit units, not visible characters: an emoji stored as a surrogate pair adds 2.
    return string->length;
}

uint16_t* tarvic_string_chars(TarvicString* string)
{
    // Points at the string's own characters, so it must not be freed or used after the string is
    // collected. Managed strings are immutable and may be shared, so the host should not write
    // here.
    return reinterpret_cast<uint16_t*>(string->chars);
}

TarvicString* tarvic_string_new(const char* utf8)
{
    return String::New(utf8);
}

TarvicString* tarvic_string_new_len(const char* utf8, uint32_t byteCount)
{
    // The length is in UTF-8 bytes, not characters: "é" needs a count of 2. It suits text that has
    // no terminating zero.
    return String::NewLen(utf8, byteCount);
}

TarvicString* tarvic_string_new_wrapper(const char* utf8)
{
    // Behaves exactly as tarvic_string_new; both make the same call.
    return String::New(utf8);
}

// Types ---------------------------------------------------------------------------------

TarvicObject* tarvic_type_get_object(const TarvicType* type)
{
    return Reflection::GetTypeObject(type);
}

uint8_t tarvic_type_get_type(const TarvicType* type)
{
    // The same codes that ValueSizeOfCode switches on.
    return uint8_t(type->type);
}

TarvicClass* tarvic_type_get_class_or_element_class(const TarvicType* type)
{
    // Just one array level is removed: for int[][] the element type is int[], so the result is the
    // class of int[], not of int.
    if (type->type == TarvicTypeEnum::SzArray)
        return Class::FromType(type->data.type);
    if (type->type == TarvicTypeEnum::Array)
        return Class::FromType(type->data.array->etype);
    // These hold a pointer or a parameter index, not a definition index.
    switch (type->type)
    {
    case TarvicTypeEnum::GenericInst:
    case TarvicTypeEnum::Ptr:
    case TarvicTypeEnum::Var:
    case TarvicTypeEnum::MVar:
    case TarvicTypeEnum::FnPtr:
        // The type is resolved whole: a pointer type gives the class of the pointer type, not of
        // what it points to.
        return Class::FromType(type);
    default:
        // For the remaining kinds the data field holds a type definition index, so the class is
        // looked up directly. The kinds above must be ruled out first, or a pointer's bits would
        // be used as an index.
        return MetadataCache::ClassFromTypeDefinitionIndex(type->data.klassIndex);
    }
}

char* tarvic_type_get_name(const TarvicType* type)
{
    const std::string name = Type::GetName(type, TypeNameFormat::IlDisplay);
    // The string above is local, so the caller gets a copy of its own and frees it with
    // tarvic_free. The extra byte holds the terminator: "System.Int32" has 12 characters and takes
    // 13 bytes.
    auto* copy = static_cast<char*>(tarvic::utils::Memory::Malloc(name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}
