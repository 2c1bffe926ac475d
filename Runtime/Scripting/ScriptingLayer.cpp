#include "Runtime/Scripting/ScriptingLayer.h"

#include <cstring>

#include "Runtime/Allocator/ScopedAllocation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/UnicodeConversion.h"
#include "libtarvic/include/tarvic-api.h"

// ---- Forwards ------------------------------------------------------------

bool scripting_method_is_instance(ScriptingMethodPtr method)
{
    return tarvic_method_is_instance(method.method);
}

int32_t scripting_method_get_param_count(ScriptingMethodPtr method)
{
    return tarvic_method_get_param_count(method.method);
}

ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method)
{
    return tarvic_method_get_class(method.method);
}

ScriptingTypePtr scripting_method_get_param(ScriptingMethodPtr method, uint32_t index)
{
    return tarvic_method_get_param(method.method, index);
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return tarvic_method_get_name(method.method);
}

ScriptingTypePtr scripting_method_get_return_type(ScriptingMethodPtr method)
{
    return tarvic_method_get_return_type(method.method);
}

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return tarvic_method_has_attribute(method.method, attributeClass);
}

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    return tarvic_class_from_name(image, namespaze, name);
}

bool scripting_class_is_valuetype(ScriptingClassPtr klass)
{
    return tarvic_class_is_valuetype(klass);
}

uint32_t scripting_class_instance_size(ScriptingClassPtr klass)
{
    return tarvic_class_instance_size(klass);
}

ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass)
{
    return tarvic_class_get_type(klass);
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return tarvic_class_get_parent(klass);
}

ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass)
{
    return tarvic_class_get_declaring_type(klass);
}

bool scripting_class_is_enum(ScriptingClassPtr klass)
{
    return tarvic_class_is_enum(klass);
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return tarvic_class_get_name(klass);
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return tarvic_class_get_namespace(klass);
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return tarvic_class_is_subclass_of(klass, base, true);
}

bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return tarvic_class_has_parent(klass, parent);
}

uint32_t scripting_class_get_flags(ScriptingClassPtr klass)
{
    return tarvic_class_get_flags(klass);
}

bool scripting_class_is_abstract(ScriptingClassPtr klass)
{
    return tarvic_class_is_abstract(klass);
}

bool scripting_class_is_interface(ScriptingClassPtr klass)
{
    return tarvic_class_is_interface(klass);
}

bool scripting_class_is_generic(ScriptingClassPtr klass)
{
    return tarvic_class_is_generic(klass);
}

bool scripting_class_is_inflated(ScriptingClassPtr klass)
{
    return tarvic_class_is_inflated(klass);
}

int32_t scripting_class_value_size(ScriptingClassPtr klass)
{
    return tarvic_class_value_size(klass);
}

ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass)
{
    return tarvic_class_enum_basetype(klass);
}

ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type)
{
    return tarvic_class_from_type(type);
}

bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return tarvic_class_has_attribute(klass, attributeClass);
}

ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name)
{
    return tarvic_class_get_field_from_name(klass, name);
}

ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass)
{
    return tarvic_class_get_image(klass);
}

const char* scripting_class_get_assemblyname(ScriptingClassPtr klass)
{
    return tarvic_class_get_assemblyname(klass);
}

const char* scripting_field_get_name(ScriptingFieldPtr field)
{
    return tarvic_field_get_name(field);
}

uint32_t scripting_field_get_flags(ScriptingFieldPtr field)
{
    return tarvic_field_get_flags(field);
}

ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field)
{
    return tarvic_field_get_parent(field);
}

int32_t scripting_field_get_offset(ScriptingFieldPtr field)
{
    return tarvic_field_get_offset(field);
}

ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field)
{
    return tarvic_field_get_type(field);
}

bool scripting_field_has_attribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return tarvic_field_has_attribute(field, attributeClass);
}

int32_t scripting_field_get_attribute_objects(ScriptingFieldPtr field, ScriptingObjectPtr const** attributes)
{
    return tarvic_field_get_attribute_objects(field, attributes);
}

uint8_t scripting_type_get_type(ScriptingTypePtr type)
{
    return tarvic_type_get_type(type);
}

ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type)
{
    return tarvic_type_get_class_or_element_class(type);
}

char* scripting_type_get_name(ScriptingTypePtr type)
{
    return tarvic_type_get_name(type);
}

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    return tarvic_object_new(klass);
}

void scripting_runtime_object_init(ScriptingObjectPtr object)
{
    tarvic_runtime_object_init(object);
}

void scripting_runtime_object_init_exception(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    tarvic_runtime_object_init_exception(object, exception);
}

ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, void* value)
{
    return tarvic_value_box(klass, value);
}

void* scripting_object_unbox(ScriptingObjectPtr object)
{
    return tarvic_object_unbox(object);
}

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object)
{
    return tarvic_object_get_class(object);
}

ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return ScriptingMethodPtr(tarvic_object_get_virtual_method(object, method.method), method.tag);
}

ScriptingStringPtr scripting_string_new_wrapper(const char* utf8)
{
    return tarvic_string_new_wrapper(utf8);
}

ScriptingStringPtr scripting_string_new_len(const char* utf8, uint32_t byteCount)
{
    return tarvic_string_new_len(utf8, byteCount);
}

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, uint32_t, int32_t count)
{
    return tarvic_array_new(elementClass, count);
}

ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, uint32_t rank)
{
    return tarvic_array_class_get(elementClass, rank);
}

uint32_t scripting_array_element_size(ScriptingClassPtr arrayClass)
{
    return tarvic_array_element_size(arrayClass);
}

uint32_t scripting_array_length(ScriptingArrayPtr array)
{
    return tarvic_array_length(array);
}

ScriptingImagePtr scripting_get_corlib()
{
    return tarvic_get_corlib();
}

ScriptingDomainPtr scripting_domain_get()
{
    return tarvic_domain_get();
}

void scripting_gc_collect()
{
    tarvic_gc_collect();
}

ScriptingThreadPtr scripting_thread_current()
{
    return tarvic_thread_current();
}

ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain)
{
    return tarvic_thread_attach(domain);
}

void scripting_thread_detach(ScriptingThreadPtr thread)
{
    tarvic_thread_detach(thread);
}

namespace
{
TarvicLivenessState* RuntimeLivenessState(ScriptingLivenessState* state)
{
    return reinterpret_cast<TarvicLivenessState*>(state);
}
} // namespace

ScriptingLivenessState* scripting_liveness_begin(ScriptingClassPtr klass, int32_t maxCount, ScriptingLivenessReportCallback report,
                                                 void* userData, ScriptingLivenessWorldCallback worldStarted,
                                                 ScriptingLivenessWorldCallback worldStopping)
{
    return reinterpret_cast<ScriptingLivenessState*>(tarvic_liveness_begin(klass, maxCount, report, userData, worldStarted, worldStopping));
}

void scripting_liveness_end(ScriptingLivenessState* state)
{
    tarvic_liveness_end(RuntimeLivenessState(state));
}

void scripting_liveness_from_root(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    tarvic_liveness_from_root(root, RuntimeLivenessState(state));
}

void scripting_liveness_from_statics(ScriptingLivenessState* state)
{
    tarvic_liveness_from_statics(RuntimeLivenessState(state));
}

void scripting_add_internal_call(const char* name, ScriptingMethodPointer function)
{
    tarvic_add_internal_call(name, function);
}

void scripting_free(void* block)
{
    tarvic_free(block);
}

// ---- Null-safe conversions -----------------------------------------------

ScriptingClassPtr scripting_class_from_system_type(ScriptingObjectPtr systemType)
{
    return systemType != nullptr ? tarvic_class_from_system_type(systemType) : nullptr;
}

ScriptingObjectPtr GetScriptingTypeObjectOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? tarvic_type_get_object(tarvic_class_get_type(klass)) : nullptr;
}

// ---- Method search -------------------------------------------------------

namespace
{
bool PassesSearchFilter(const TarvicMethodInfo* method, const char* name, int32_t argumentCount, int32_t flags)
{
    if (std::strcmp(tarvic_method_get_name(method), name) != 0)
        return false;
    const int32_t parameterCount = tarvic_method_get_param_count(method);
    if (argumentCount != -1 && parameterCount != argumentCount)
        return false;
    if (tarvic_method_is_generic(method) && !tarvic_method_is_inflated(method))
        return false;
    if ((flags & 7) == 0)
        return true;
    const bool isInstance = tarvic_method_is_instance(method);
    if ((flags & kScriptingSearchStaticOnly) != 0 && isInstance)
        return false;
    if ((flags & kScriptingSearchInstanceOnly) != 0 && !isInstance)
        return false;
    if ((flags & kScriptingSearchNoParameters) != 0 && parameterCount > 0)
        return false;
    return true;
}
} // namespace

ScriptingMethodPtr scripting_class_get_method_from_name_flags(ScriptingClassPtr klass, const char* name, int32_t argumentCount,
                                                              int32_t flags)
{
    for (; klass != nullptr; klass = tarvic_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (const TarvicMethodInfo* method = tarvic_class_get_methods(klass, &iterator))
        {
            if (PassesSearchFilter(method, name, argumentCount, flags))
                return ScriptingMethodPtr(method);
        }
        if ((flags & kScriptingSearchOnlyThisClass) != 0)
            break;
    }
    return ScriptingMethodPtr();
}

ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int32_t argumentCount)
{
    return scripting_class_get_method_from_name_flags(klass, name, argumentCount, 0);
}

ScriptingMethodPtr FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags)
{
    if (klass == nullptr)
        return ScriptingMethodPtr();
    return scripting_class_get_method_from_name_flags(klass, name, -1, flags);
}

ScriptingMethodPtr FindMethodByNameInClassChain(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (; klass != nullptr && klass != stopClass; klass = tarvic_class_get_parent(klass))
    {
        const ScriptingMethodPtr method = scripting_class_get_method_from_name_flags(klass, name, -1, kScriptingSearchOnlyThisClass);
        if (method)
            return method;
    }
    return ScriptingMethodPtr();
}

ScriptingClassPtr FirstNonGenericClassInChain(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    while (klass != nullptr && klass != stopClass && tarvic_class_is_generic(klass))
        klass = tarvic_class_get_parent(klass);
    return klass;
}

void GetScriptingClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods)
{
    void* iterator = nullptr;
    while (const TarvicMethodInfo* method = tarvic_class_get_methods(klass, &iterator))
        methods.emplace_back(method);
}

void GetScriptingClassFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields)
{
    void* iterator = nullptr;
    while (TarvicFieldInfo* field = tarvic_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

void GetScriptingClassNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& nestedTypes)
{
    void* iterator = nullptr;
    while (TarvicClass* nested = tarvic_class_get_nested_types(klass, &iterator))
        nestedTypes.push_back(nested);
}

EngineString GetScriptingClassFullName(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return EngineString();
    const char* namespaze = tarvic_class_get_namespace(klass);
    const char* name = tarvic_class_get_name(klass);
    if (namespaze == nullptr || namespaze[0] == '\0')
        return name != nullptr ? name : "";
    return EngineString(namespaze) + "." + (name != nullptr ? name : "");
}

// ---- Class search by name ------------------------------------------------

namespace
{
ScriptingClassLookup s_ClassLookup = nullptr;
}

void SetScriptingClassLookup(ScriptingClassLookup lookup)
{
    s_ClassLookup = lookup;
}

ScriptingClassPtr GetScriptingClassByName(const char* assemblyName, const char* namespaze, const char* className)
{
    return s_ClassLookup != nullptr ? s_ClassLookup(assemblyName, namespaze, className) : nullptr;
}

ScriptingClassPtr LookupScriptingClass(const char* assemblyName, const char* namespaze, const char* classPath)
{
    if (std::strchr(classPath, '/') == nullptr)
        return GetScriptingClassByName(assemblyName, namespaze, classPath);

    const size_t length = std::strlen(classPath);
    char* path;
    KORVA_ALLOC_TEMP(path, char, length + 1);
    std::memcpy(path, classPath, length + 1);

    char* segment = path;
    char* slash = std::strchr(segment, '/');
    *slash = '\0';
    ScriptingClassPtr klass = GetScriptingClassByName(assemblyName, namespaze, segment);
    std::vector<ScriptingClassPtr> nestedTypes;
    while (klass != nullptr && slash != nullptr)
    {
        segment = slash + 1;
        // An empty segment ends the search with the class in hand.
        if (*segment == '\0')
            break;
        slash = std::strchr(segment, '/');
        if (slash != nullptr)
            *slash = '\0';
        nestedTypes.clear();
        GetScriptingClassNestedTypes(klass, nestedTypes);
        ScriptingClassPtr match = nullptr;
        for (ScriptingClassPtr nested : nestedTypes)
        {
            if (std::strcmp(tarvic_class_get_name(nested), segment) == 0)
            {
                match = nested;
                break;
            }
        }
        klass = match;
    }
    return klass;
}

ScriptingClassPtr LookupScriptingClassOrError(const char* assemblyName, const char* namespaze, const char* classPath)
{
    ScriptingClassPtr klass = LookupScriptingClass(assemblyName, namespaze, classPath);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", assemblyName, namespaze, classPath));
    return klass;
}

ScriptingMethodPtr LookupScriptingMethod(const char* assemblyName, const char* namespaze, const char* classPath, const char* methodName)
{
    ScriptingClassPtr klass = LookupScriptingClass(assemblyName, namespaze, classPath);
    return klass != nullptr ? scripting_class_get_method_from_name(klass, methodName, -1) : ScriptingMethodPtr();
}

ScriptingMethodPtr LookupScriptingMethodOrError(const char* assemblyName, const char* namespaze, const char* classPath,
                                                const char* methodName)
{
    const ScriptingMethodPtr method = LookupScriptingMethod(assemblyName, namespaze, classPath, methodName);
    if (!method)
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assemblyName, namespaze, classPath));
    return method;
}

ScriptingMethodPtr GetScriptingMethodByName(const char* assemblyName, const char* namespaze, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = GetScriptingClassByName(assemblyName, namespaze, className);
    return klass != nullptr ? scripting_class_get_method_from_name(klass, methodName, -1) : ScriptingMethodPtr();
}

// ---- Strings -------------------------------------------------------------

EngineString ScriptingStringToEngineString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return EngineString();
    const int32_t length = tarvic_string_length(string);
    const uint16_t* chars = tarvic_string_chars(string);
    // Four bytes per unit: strings below 500 units convert on the stack.
    char* buffer;
    KORVA_ALLOC_TEMP(buffer, char, static_cast<size_t>(length) * 4);
    size_t byteCount = 0;
    ConvertUTF16ToUTF8(chars, static_cast<size_t>(length), buffer, byteCount);
    return EngineString(buffer, byteCount);
}

EngineString ScriptingStringRefToEngineString(ScriptingStringRef string)
{
    return ScriptingStringToEngineString(string.string);
}

const uint16_t* ScriptingStringRefToChars(ScriptingStringRef string)
{
    return tarvic_string_chars(string.string);
}

void SetScriptingObjectRef(ScriptingObjectRef& cell, ScriptingObjectPtr object)
{
    cell.object = object;
}

void SetScriptingObjectRef(ScriptingStringRef& cell, ScriptingStringPtr string)
{
    cell.string = string;
}

bool IsScriptingObjectRefNull(ScriptingObjectRef cell)
{
    return cell.object == nullptr;
}

bool IsScriptingObjectRefNull(ScriptingStringRef cell)
{
    return cell.string == nullptr;
}

// ---- Arrays --------------------------------------------------------------

void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, int32_t index, size_t elementSize)
{
    return reinterpret_cast<char*>(array) + kScriptingArrayDataOffset + static_cast<ptrdiff_t>(index) * static_cast<ptrdiff_t>(elementSize);
}

ScriptingObjectPtr* GetScriptingArrayObjectElementPtr(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, index, sizeof(ScriptingObjectPtr)));
}

ScriptingObjectPtr* GetScriptingArrayObjectSlot(ScriptingArrayPtr array, int32_t index)
{
    return GetScriptingArrayObjectElementPtr(array, index);
}

ScriptingObjectPtr GetScriptingArrayObjectElement(ScriptingArrayPtr array, int32_t index)
{
    return *GetScriptingArrayObjectElementPtr(array, index);
}

void SetScriptingArrayObjectElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object)
{
    *GetScriptingArrayObjectElementPtr(array, index) = object;
}

uint32_t GetScriptingArraySize(ScriptingArrayPtr array)
{
    return array != nullptr ? tarvic_array_length(array) : 0;
}

// ---- Engine GC handles -----------------------------------------------------

ScriptingGCHandle scripting_gchandle_new(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return kInvalidScriptingGCHandle;
    return static_cast<ScriptingGCHandle>(tarvic_gchandle_new(object, true));
}

ScriptingObjectPtr scripting_gchandle_get_target(ScriptingGCHandle handle)
{
    if (handle == kInvalidScriptingGCHandle)
        return nullptr;
    return tarvic_gchandle_get_target(static_cast<uint32_t>(handle));
}

void scripting_gchandle_free(ScriptingGCHandle handle)
{
    if (handle == kInvalidScriptingGCHandle)
        return;
    tarvic_gchandle_free(static_cast<uint32_t>(handle));
}

namespace
{
constexpr size_t kObjectHeaderSize = 16;

void*& FirstFieldOf(ScriptingObjectPtr object)
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kObjectHeaderSize);
}
} // namespace

ScriptingObjectPtr GetOrCreateScriptingObjectInHandle(ScriptingGCHandle* cell, ScriptingClassPtr klass)
{
    if (cell == nullptr)
        return nullptr;
    if (*cell != kNoScriptingGCHandle)
    {
        if (ScriptingObjectPtr alive = scripting_gchandle_get_target(*cell))
            return alive;
        scripting_gchandle_free(*cell);
        *cell = kNoScriptingGCHandle;
    }
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    *cell = scripting_gchandle_new(object);
    FirstFieldOf(object) = cell;
    return object;
}

// ---- Engine-object wrappers ----------------------------------------------

void SetCachedPtrInScriptingWrapper(ScriptingObjectPtr wrapper, Object* native)
{
    if (wrapper != nullptr)
        FirstFieldOf(wrapper) = native;
}

ScriptingObjectPtr ScriptingNullObjectOfClass(ScriptingClassPtr)
{
    return nullptr;
}

namespace
{
class ScriptingLayerBridge final : public ScriptingBridge
{
public:
    ScriptingGCHandle GCHandleNew(ScriptingObject* object) override
    {
        return scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(object));
    }
    void GCHandleFree(ScriptingGCHandle handle) override
    {
        // An object that never bound a wrapper holds no handle.
        if (handle != kNoScriptingGCHandle)
            scripting_gchandle_free(handle);
    }
    void SetCachedPtrInScriptingWrapper(ScriptingObject* wrapper, Object* native) override
    {
        ::SetCachedPtrInScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper), native);
    }
};

ScriptingLayerBridge s_LayerBridge;
} // namespace

void InstallScriptingLayerBridge()
{
    SetScriptingBridge(&s_LayerBridge);
}

void RemoveScriptingLayerBridge()
{
    if (&GetScriptingBridge() == &s_LayerBridge)
        SetScriptingBridge(nullptr);
}

// ---- Construction ----------------------------------------------------------

void RunDefaultConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    scripting_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

// ---- Serialization support -------------------------------------------------

bool IsPublicFieldFlags(uint32_t fieldAttributeFlags)
{
    return (fieldAttributeFlags & 0xF) == 6;
}

namespace
{
bool IsCoreLibraryClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && std::strcmp(tarvic_class_get_name(klass), name) == 0 && tarvic_class_get_image(klass) == tarvic_get_corlib();
}
} // namespace

bool IsGenericListClass(ScriptingClassPtr klass)
{
    return IsCoreLibraryClassNamed(klass, "List`1");
}

bool IsGenericDictionaryClass(ScriptingClassPtr klass)
{
    return IsCoreLibraryClassNamed(klass, "Dictionary`2");
}

ScriptingFieldPtr GetGenericListItemsField(ScriptingClassPtr klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    void* iterator = nullptr;
    tarvic_class_get_fields(klass, &iterator);
    return tarvic_class_get_fields(klass, &iterator);
}

EngineString FormatUnsupportedEnumFieldError(ScriptingFieldPtr field)
{
    char* typeName = scripting_type_get_name(scripting_field_get_type(field));
    EngineString message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName, scripting_field_get_name(field),
                                  scripting_class_get_name(scripting_field_get_parent(field)));
    scripting_free(typeName);
    return message;
}

// ---- Foreign threads -------------------------------------------------------

namespace
{
struct AttachedThread
{
    Thread::ThreadID thread;
    ScriptingThreadPtr managedThread;
    int32_t useCount;
};

AttachedThread s_AttachedThreads[kMaxAttachedScriptingThreads] = {};
OrderedMutex s_AttachedThreadsMutex(LockRank::kScriptingAttachedThreads);
} // namespace

void* AttachCurrentThreadToScripting(ScriptingDomainPtr domain)
{
    OrderedMutex::AutoLock lock(s_AttachedThreadsMutex);
    const Thread::ThreadID self = Thread::GetCurrentThreadID();
    // The thread's own entry is looked for before a free one is claimed: once an
    // earlier entry is free again, claiming it would give the thread a second
    // entry, whose detach would detach the thread under its outer caller.
    AttachedThread* freeEntry = nullptr;
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.thread == self)
        {
            ++entry.useCount;
            return reinterpret_cast<void*>(entry.thread);
        }
        if (freeEntry == nullptr && entry.thread == Thread::ThreadID())
            freeEntry = &entry;
    }
    if (freeEntry == nullptr)
        return nullptr;
    freeEntry->thread = self;
    freeEntry->managedThread = scripting_thread_attach(domain);
    freeEntry->useCount = 1;
    return reinterpret_cast<void*>(freeEntry->thread);
}

bool DetachCurrentThreadFromScripting()
{
    OrderedMutex::AutoLock lock(s_AttachedThreadsMutex);
    const Thread::ThreadID self = Thread::GetCurrentThreadID();
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.thread != self)
            continue;
        if (entry.useCount-- == 1)
        {
            scripting_thread_detach(entry.managedThread);
            entry = AttachedThread{};
        }
        return true;
    }
    return false;
}
