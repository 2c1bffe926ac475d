#pragma once

// The embedding interface: the flat functions through which the engine starts,
// queries and stops the managed runtime. Each is a thin forward to one runtime
// operation; arguments are handed on unchecked unless said (callers pass valid
// records). The settings entries are called before tarvic_init, everything
// else between tarvic_init and tarvic_shutdown. Managed exceptions propagate
// as TarvicExceptionWrapper, except from tarvic_object_new and the invoke and
// object-initialisation entries, which catch them.

#include <cstddef>
#include <cstdint>

struct TarvicArray;
struct TarvicClass;
struct TarvicDomain;
struct TarvicFieldInfo;
struct TarvicImage;
struct TarvicMethodInfo;
struct TarvicObject;
struct TarvicString;
struct TarvicThread;
struct TarvicType;

using TarvicInvokerMethod = void* (*)(const TarvicMethodInfo* method, void* target, void** args);
namespace tarvic::vm
{
struct TarvicAssemblyDefinition;
struct LivenessState;
} // namespace tarvic::vm
using TarvicAssembly = tarvic::vm::TarvicAssemblyDefinition;
using TarvicLivenessState = tarvic::vm::LivenessState;
using TarvicMethodPointer = void (*)();

// Start-up and settings.
void tarvic_init(const char* rootDomainName);
void tarvic_shutdown();
void tarvic_set_config_dir(const char* path);
void tarvic_set_data_dir(const char* path);
// Arguments from UTF-8 to UTF-16; the base directory is not consulted.
void tarvic_set_commandline_arguments(int32_t argumentCount, const char* const* arguments, const char* baseDirectory);
// Stored, not consulted.
void tarvic_set_int_setting(int32_t value);

// Memory and registration.
void tarvic_free(void* pointer);
void tarvic_add_internal_call(const char* name, TarvicMethodPointer function);
const TarvicImage* tarvic_get_corlib();

// Arrays.
TarvicClass* tarvic_array_class_get(TarvicClass* elementClass, uint32_t rank);
uint32_t tarvic_array_length(TarvicArray* array);
TarvicArray* tarvic_array_new(TarvicClass* elementClass, int32_t length);
TarvicArray* tarvic_array_new_specific(TarvicClass* arrayClass, int32_t length);
uint32_t tarvic_array_element_size(TarvicClass* arrayClass);

// Assemblies, images and the domain.
const TarvicImage* tarvic_assembly_get_image(const TarvicAssembly* assembly);
const char* tarvic_image_get_name(const TarvicImage* image);
TarvicDomain* tarvic_domain_get();
// By assembly name, then image name, then with ".dll" and ".exe" appended.
const TarvicAssembly* tarvic_domain_assembly_open(TarvicDomain* domain, const char* name);

// Classes.
TarvicClass* tarvic_class_from_system_type(TarvicObject* systemType);
TarvicClass* tarvic_class_from_name(const TarvicImage* image, const char* namespaze, const char* name);
TarvicClass* tarvic_class_from_type(const TarvicType* type);
const TarvicType* tarvic_class_get_type(TarvicClass* klass);
const TarvicMethodInfo* tarvic_class_get_methods(TarvicClass* klass, void** iterator);
TarvicFieldInfo* tarvic_class_get_fields(TarvicClass* klass, void** iterator);
TarvicClass* tarvic_class_get_nested_types(TarvicClass* klass, void** iterator);
TarvicFieldInfo* tarvic_class_get_field_from_name(TarvicClass* klass, const char* name);
const char* tarvic_class_get_name(TarvicClass* klass);
const char* tarvic_class_get_namespace(TarvicClass* klass);
TarvicClass* tarvic_class_get_parent(TarvicClass* klass);
TarvicClass* tarvic_class_get_declaring_type(TarvicClass* klass);
const TarvicImage* tarvic_class_get_image(TarvicClass* klass);
const char* tarvic_class_get_assemblyname(TarvicClass* klass);
uint32_t tarvic_class_get_flags(TarvicClass* klass);
const TarvicType* tarvic_class_enum_basetype(TarvicClass* klass);
bool tarvic_class_is_generic(TarvicClass* klass);
bool tarvic_class_is_inflated(TarvicClass* klass);
bool tarvic_class_is_valuetype(TarvicClass* klass);
bool tarvic_class_is_enum(TarvicClass* klass);
bool tarvic_class_is_abstract(TarvicClass* klass);
bool tarvic_class_is_interface(TarvicClass* klass);
bool tarvic_class_is_subclass_of(TarvicClass* klass, TarvicClass* parent, bool checkInterfaces);
bool tarvic_class_has_parent(TarvicClass* klass, TarvicClass* parent);
bool tarvic_class_has_attribute(TarvicClass* klass, TarvicClass* attributeClass);
// Including the 16-byte object header.
uint32_t tarvic_class_instance_size(TarvicClass* klass);
// The size of a value of the class's type; -1 for codes without one.
int32_t tarvic_class_value_size(TarvicClass* klass);

// Exceptions.
[[noreturn]] void tarvic_raise_exception(TarvicObject* exception);
TarvicObject* tarvic_get_exception_argument_null(const char* parameterName);
TarvicObject* tarvic_exception_from_name_msg(const TarvicImage* image, const char* namespaze, const char* name, const char* message);
void tarvic_unhandled_exception(TarvicObject* exception);

// Fields.
const char* tarvic_field_get_name(TarvicFieldInfo* field);
TarvicClass* tarvic_field_get_parent(TarvicFieldInfo* field);
const TarvicType* tarvic_field_get_type(TarvicFieldInfo* field);
uint32_t tarvic_field_get_flags(TarvicFieldInfo* field);
// From the object's start, header included.
int32_t tarvic_field_get_offset(TarvicFieldInfo* field);
bool tarvic_field_has_attribute(TarvicFieldInfo* field, TarvicClass* attributeClass);
// The field's custom-attribute objects, made once and kept for the process;
// the count (0 and a null list for none).
int32_t tarvic_field_get_attribute_objects(TarvicFieldInfo* field, TarvicObject* const** attributes);

// The collector.
void tarvic_gc_collect();
uint32_t tarvic_gchandle_new(TarvicObject* object, bool pinned);
TarvicObject* tarvic_gchandle_get_target(uint32_t handle);
void tarvic_gchandle_free(uint32_t handle);

// The liveness walk. Begin calls worldStopping and stops every other managed
// thread until end, which restarts them and calls worldStarted; in between the
// walks report the objects they reach first that are of the class or derive
// from it (every object for a null class) to the report callback, at most 64
// at a time, on the calling thread. Between begin and end a reached object's
// class word has bit 0 set; the report callback runs with the world stopped and
// must not allocate managed memory.
using TarvicLivenessReportCallback = void (*)(TarvicObject** objects, int32_t count, void* userData);
using TarvicLivenessWorldCallback = void (*)();
TarvicLivenessState* tarvic_liveness_begin(TarvicClass* klass, int32_t maxCount, TarvicLivenessReportCallback report, void* userData,
                                           TarvicLivenessWorldCallback worldStarted, TarvicLivenessWorldCallback worldStopping);
// The root itself is reported only when the walk leads back to it.
void tarvic_liveness_from_root(TarvicObject* root, TarvicLivenessState* state);
// From the static fields of every class outside the core library.
void tarvic_liveness_from_statics(TarvicLivenessState* state);
void tarvic_liveness_end(TarvicLivenessState* state);

// Methods.
const TarvicType* tarvic_method_get_return_type(const TarvicMethodInfo* method);
const char* tarvic_method_get_name(const TarvicMethodInfo* method);
TarvicClass* tarvic_method_get_class(const TarvicMethodInfo* method);
uint8_t tarvic_method_get_param_count(const TarvicMethodInfo* method);
// Null when the index is not below the count.
const TarvicType* tarvic_method_get_param(const TarvicMethodInfo* method, uint32_t index);
bool tarvic_method_is_generic(const TarvicMethodInfo* method);
bool tarvic_method_is_inflated(const TarvicMethodInfo* method);
bool tarvic_method_is_instance(const TarvicMethodInfo* method);
bool tarvic_method_has_attribute(const TarvicMethodInfo* method, TarvicClass* attributeClass);

// Objects and calls. The target of a value type's method is the address of
// its value.
TarvicClass* tarvic_object_get_class(TarvicObject* object);
const TarvicMethodInfo* tarvic_object_get_virtual_method(TarvicObject* object, const TarvicMethodInfo* method);
// Null when allocating raised a managed exception.
TarvicObject* tarvic_object_new(TarvicClass* klass);
void* tarvic_object_unbox(TarvicObject* object);
TarvicObject* tarvic_value_box(TarvicClass* klass, void* value);
TarvicObject* tarvic_runtime_invoke(const TarvicMethodInfo* method, void* target, void** args, TarvicObject** exception);
// The method's invoker when the method has code, else null: a caller that
// keeps it calls the method through tarvic_runtime_invoke_resolved without the
// lookup and the check again. The exception out-parameter is required.
TarvicInvokerMethod tarvic_method_get_invoker(const TarvicMethodInfo* method);
TarvicObject* tarvic_runtime_invoke_resolved(TarvicInvokerMethod invoker, const TarvicMethodInfo* method, void* target, void** args,
                                             TarvicObject** exception);
TarvicObject* tarvic_runtime_invoke_convert_args(const TarvicMethodInfo* method, void* target, TarvicObject** args, int32_t count,
                                                 TarvicObject** exception);
void tarvic_runtime_object_init(TarvicObject* object);
void tarvic_runtime_object_init_exception(TarvicObject* object, TarvicObject** exception);

// Monitors.
// Enters the object's monitor, waiting without limit.
void tarvic_monitor_enter(TarvicObject* object);
// Leaves it; raises System.Threading.SynchronizationLockException when the
// calling thread does not hold it.
void tarvic_monitor_exit(TarvicObject* object);

// Strings.
int32_t tarvic_string_length(TarvicString* string);
uint16_t* tarvic_string_chars(TarvicString* string);
TarvicString* tarvic_string_new(const char* utf8);
TarvicString* tarvic_string_new_len(const char* utf8, uint32_t byteCount);
TarvicString* tarvic_string_new_wrapper(const char* utf8);

// Threads.
// The managed thread of the calling OS thread, null when it is not attached.
TarvicThread* tarvic_thread_current();
// Attaches the calling OS thread to the domain; an attached thread gets its
// own thread object back.
TarvicThread* tarvic_thread_attach(TarvicDomain* domain);
// Detaches the calling OS thread, which must be the thread's own.
void tarvic_thread_detach(TarvicThread* thread);

// Types.
TarvicObject* tarvic_type_get_object(const TarvicType* type);
uint8_t tarvic_type_get_type(const TarvicType* type);
TarvicClass* tarvic_type_get_class_or_element_class(const TarvicType* type);
// A new block the caller frees with tarvic_free.
char* tarvic_type_get_name(const TarvicType* type);
