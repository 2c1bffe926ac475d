#pragma once

// The scripting layer: the door through which engine code reaches the managed
// runtime. The scripting_ forwards hand their arguments to the runtime entry of
// the same name and add no work; the named functions add what the engine needs
// on top (method and class search, conversions, arrays, engine GC handles,
// attached foreign threads). Everything except scripting_add_internal_call may
// be called only while the runtime runs, from a thread attached to it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

class Object;

// ---- Forwards ------------------------------------------------------------

bool scripting_method_is_instance(ScriptingMethodPtr method);
int32_t scripting_method_get_param_count(ScriptingMethodPtr method);
ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method);
// Null when the index is not below the parameter count.
ScriptingTypePtr scripting_method_get_param(ScriptingMethodPtr method, uint32_t index);
const char* scripting_method_get_name(ScriptingMethodPtr method);
ScriptingTypePtr scripting_method_get_return_type(ScriptingMethodPtr method);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* namespaze, const char* name);
bool scripting_class_is_valuetype(ScriptingClassPtr klass);
// Including the 16-byte object header.
uint32_t scripting_class_instance_size(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass);
bool scripting_class_is_enum(ScriptingClassPtr klass);
const char* scripting_class_get_name(ScriptingClassPtr klass);
// Empty for the global namespace.
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
// True when the class is the base, derives from it or implements it.
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);
bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent);
uint32_t scripting_class_get_flags(ScriptingClassPtr klass);
bool scripting_class_is_abstract(ScriptingClassPtr klass);
bool scripting_class_is_interface(ScriptingClassPtr klass);
bool scripting_class_is_generic(ScriptingClassPtr klass);
bool scripting_class_is_inflated(ScriptingClassPtr klass);
int32_t scripting_class_value_size(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type);
bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
// Parents included.
ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name);
ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass);
// The name of the class's image.
const char* scripting_class_get_assemblyname(ScriptingClassPtr klass);

const char* scripting_field_get_name(ScriptingFieldPtr field);
uint32_t scripting_field_get_flags(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field);
// From the object's start, header included.
int32_t scripting_field_get_offset(ScriptingFieldPtr field);
ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field);
// The class argument is not used.
bool scripting_field_has_attribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// The field's attribute objects, kept for the process; the count.
int32_t scripting_field_get_attribute_objects(ScriptingFieldPtr field, ScriptingObjectPtr const** attributes);

uint8_t scripting_type_get_type(ScriptingTypePtr type);
// Arrays give their element class.
ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type);
// A new zero-terminated block; free it with scripting_free.
char* scripting_type_get_name(ScriptingTypePtr type);

// Constructor not run; null when allocating raised.
ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
void scripting_runtime_object_init(ScriptingObjectPtr object);
void scripting_runtime_object_init_exception(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, void* value);
void* scripting_object_unbox(ScriptingObjectPtr object);
ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object);
// The object's implementation of a virtual or interface method; the tag is kept.
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method);

ScriptingStringPtr scripting_string_new_wrapper(const char* utf8);
ScriptingStringPtr scripting_string_new_len(const char* utf8, uint32_t byteCount);

// A one-dimensional array; the element size is not used.
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, uint32_t elementSize, int32_t count);
ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, uint32_t rank);
uint32_t scripting_array_element_size(ScriptingClassPtr arrayClass);
uint32_t scripting_array_length(ScriptingArrayPtr array);

// The image of "mscorlib.dll".
ScriptingImagePtr scripting_get_corlib();
ScriptingDomainPtr scripting_domain_get();
void scripting_gc_collect();
// Null when the calling OS thread is not attached.
ScriptingThreadPtr scripting_thread_current();
ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain);
void scripting_thread_detach(ScriptingThreadPtr thread);

// The liveness walk through which the unused-asset collection learns which
// objects scripts still reach: begin stops every other managed thread, the walks
// report the reached objects of the class (every object for a null class) in
// batches of at most 64, end restarts the threads. The state is the runtime's
// own walk state behind an opaque type.
struct ScriptingLivenessState;
using ScriptingLivenessReportCallback = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
using ScriptingLivenessWorldCallback = void (*)();
ScriptingLivenessState* scripting_liveness_begin(ScriptingClassPtr klass, int32_t maxCount, ScriptingLivenessReportCallback report,
                                                 void* userData, ScriptingLivenessWorldCallback worldStarted,
                                                 ScriptingLivenessWorldCallback worldStopping);
void scripting_liveness_end(ScriptingLivenessState* state);
void scripting_liveness_from_root(ScriptingObjectPtr root, ScriptingLivenessState* state);
void scripting_liveness_from_statics(ScriptingLivenessState* state);

// Registers an internal call by its full name ("KorvaEngine.Time::get_deltaTime");
// allowed before the runtime starts.
void scripting_add_internal_call(const char* name, ScriptingMethodPointer function);

// Frees a block the runtime handed out (scripting_type_get_name).
void scripting_free(void* block);

// ---- Null-safe conversions -----------------------------------------------

ScriptingClassPtr scripting_class_from_system_type(ScriptingObjectPtr systemType);
ScriptingObjectPtr GetScriptingTypeObjectOfClass(ScriptingClassPtr klass);

// ---- Method search -------------------------------------------------------

// Flag bits of the method search.
enum ScriptingMethodSearchFlags : int32_t
{
    kScriptingSearchInstanceOnly = 1,
    kScriptingSearchStaticOnly = 2,
    kScriptingSearchNoParameters = 4,
    kScriptingSearchOnlyThisClass = 8,
};

// The first method of the class (then its parents, unless flag 8) with the name
// and argument count (-1: any) that passes the flags; generic method
// definitions are skipped.
ScriptingMethodPtr scripting_class_get_method_from_name_flags(ScriptingClassPtr klass, const char* name, int32_t argumentCount,
                                                              int32_t flags);
ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int32_t argumentCount);
// Any argument count; null class gives null.
ScriptingMethodPtr FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags);
// Class by class up to, not including, the stop class.
ScriptingMethodPtr FindMethodByNameInClassChain(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr FirstNonGenericClassInChain(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// Append the class's own members in the runtime's order.
void GetScriptingClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods);
void GetScriptingClassFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields);
void GetScriptingClassNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& nestedTypes);
// "Namespace.Name", the name alone in the global namespace; empty for null.
EngineString GetScriptingClassFullName(ScriptingClassPtr klass);

// ---- Class search by name ------------------------------------------------

// How class search reaches the loaded assemblies: the scripting manager installs
// its lookup at start-up; until then every search gives null.
using ScriptingClassLookup = ScriptingClassPtr (*)(const char* assemblyName, const char* namespaze, const char* className);
void SetScriptingClassLookup(ScriptingClassLookup lookup);

ScriptingClassPtr GetScriptingClassByName(const char* assemblyName, const char* namespaze, const char* className);
// The class path may name nested classes: "Outer/Inner".
ScriptingClassPtr LookupScriptingClass(const char* assemblyName, const char* namespaze, const char* classPath);
// Logs "Unable to find type [%s]%s.%s" when not found.
ScriptingClassPtr LookupScriptingClassOrError(const char* assemblyName, const char* namespaze, const char* classPath);
ScriptingMethodPtr LookupScriptingMethod(const char* assemblyName, const char* namespaze, const char* classPath, const char* methodName);
// Logs "Unable to find method %s in [%s]%s.%s" when not found.
ScriptingMethodPtr LookupScriptingMethodOrError(const char* assemblyName, const char* namespaze, const char* classPath,
                                                const char* methodName);
// No nested paths; silent.
ScriptingMethodPtr GetScriptingMethodByName(const char* assemblyName, const char* namespaze, const char* className, const char* methodName);

// ---- Strings -------------------------------------------------------------

// UTF-8; null gives the empty string.
EngineString ScriptingStringToEngineString(ScriptingStringPtr string);
EngineString ScriptingStringRefToEngineString(ScriptingStringRef string);
const uint16_t* ScriptingStringRefToChars(ScriptingStringRef string);
void SetScriptingObjectRef(ScriptingObjectRef& cell, ScriptingObjectPtr object);
void SetScriptingObjectRef(ScriptingStringRef& cell, ScriptingStringPtr string);
bool IsScriptingObjectRefNull(ScriptingObjectRef cell);
bool IsScriptingObjectRefNull(ScriptingStringRef cell);

// ---- Arrays (no bounds checks: callers keep indices below the length) ----

// One-dimensional arrays keep their elements 32 bytes after their start.
constexpr size_t kScriptingArrayDataOffset = 32;

void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, int32_t index, size_t elementSize);
ScriptingObjectPtr* GetScriptingArrayObjectElementPtr(ScriptingArrayPtr array, int32_t index);
ScriptingObjectPtr* GetScriptingArrayObjectSlot(ScriptingArrayPtr array, int32_t index);
ScriptingObjectPtr GetScriptingArrayObjectElement(ScriptingArrayPtr array, int32_t index);
void SetScriptingArrayObjectElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object);
// 0 for a null array.
uint32_t GetScriptingArraySize(ScriptingArrayPtr array);

// ---- Engine GC handles -----------------------------------------------------

// A pinned handle; null gives the invalid handle without asking the runtime.
ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object);
// The invalid handle gives null.
ScriptingObjectPtr scripting_gchandle_get_target(ScriptingGCHandle handle);
// The invalid handle is ignored.
void scripting_gchandle_free(ScriptingGCHandle handle);
// The object of the handle in the cell while it lives; otherwise a new object of
// the class (no constructor) whose handle the cell then holds and whose first
// field holds the cell's address. A cell holding 0 holds no handle; a null
// cell gives null.
ScriptingObjectPtr GetOrCreateScriptingObjectInHandle(ScriptingGCHandle* cell, ScriptingClassPtr klass);

// ---- Engine-object wrappers ----------------------------------------------

// The first field of a wrapper (the word after the 16-byte header) holds the
// engine object; a null wrapper gives null. Inline: the update walk reads it for
// every behaviour.
inline Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    Object* native;
    memcpy(&native, reinterpret_cast<const char*>(wrapper) + 16, sizeof(native));
    return native;
}
void SetCachedPtrInScriptingWrapper(ScriptingObjectPtr wrapper, Object* native);
// The managed null of a class: always null here.
ScriptingObjectPtr ScriptingNullObjectOfClass(ScriptingClassPtr klass);

// The object model's bridge over this layer: pinned engine GC handles and the
// wrappers' cached pointer. Installed by the scripting runtime's start-up and
// removed at its shutdown.
void InstallScriptingLayerBridge();
void RemoveScriptingLayerBridge();

// ---- Construction ----------------------------------------------------------

// Runs the parameterless constructor; an exception is logged with instance
// identifier 0. Null does nothing.
void RunDefaultConstructorLogged(ScriptingObjectPtr object);

// ---- Serialization support -------------------------------------------------

// Public access: the low four bits are 6.
bool IsPublicFieldFlags(uint32_t fieldAttributeFlags);
// List`1 / Dictionary`2 of the core library.
bool IsGenericListClass(ScriptingClassPtr klass);
bool IsGenericDictionaryClass(ScriptingClassPtr klass);
// The list's items field (its second own field); null for other classes.
ScriptingFieldPtr GetGenericListItemsField(ScriptingClassPtr klass);
// "Unsupported enum type '<type>' used for field '<field>' in class '<class>'".
EngineString FormatUnsupportedEnumFieldError(ScriptingFieldPtr field);

// ---- Foreign threads -------------------------------------------------------

// At most this many foreign threads are attached through the table at once.
constexpr int kMaxAttachedScriptingThreads = 4;

// Attaches the calling thread through the table (or counts one more use of its
// entry). Non-null when it is attached; null when the table was full, and the
// caller must then not call managed code.
void* AttachCurrentThreadToScripting(ScriptingDomainPtr domain);
// One use less; the last detaches. True when the thread had an entry.
bool DetachCurrentThreadFromScripting();

class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain) : m_Attached(AttachCurrentThreadToScripting(domain)) {}
    ~ScopedThreadAttach()
    {
        if (m_Attached != nullptr)
            DetachCurrentThreadFromScripting();
    }
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    bool IsAttached() const { return m_Attached != nullptr; }

private:
    void* m_Attached;
};
