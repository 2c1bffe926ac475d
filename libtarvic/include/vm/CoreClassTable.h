#pragma once

// The core library's image and the classes the runtime binds from it by
// namespace and name at start-up. A class the metadata lacks stays null.

struct TarvicClass;
struct TarvicImage;

// field, namespace, name; in table order.
#define TARVIC_CORE_CLASSES(X)                                                                                                             \
    X(objectClass, "System", "Object")                                                                                                     \
    X(byteClass, "System", "Byte")                                                                                                         \
    X(voidClass, "System", "Void")                                                                                                         \
    X(booleanClass, "System", "Boolean")                                                                                                   \
    X(sbyteClass, "System", "SByte")                                                                                                       \
    X(int16Class, "System", "Int16")                                                                                                       \
    X(uint16Class, "System", "UInt16")                                                                                                     \
    X(int32Class, "System", "Int32")                                                                                                       \
    X(uint32Class, "System", "UInt32")                                                                                                     \
    X(intPtrClass, "System", "IntPtr")                                                                                                     \
    X(uintPtrClass, "System", "UIntPtr")                                                                                                   \
    X(int64Class, "System", "Int64")                                                                                                       \
    X(uint64Class, "System", "UInt64")                                                                                                     \
    X(singleClass, "System", "Single")                                                                                                     \
    X(doubleClass, "System", "Double")                                                                                                     \
    X(charClass, "System", "Char")                                                                                                         \
    X(stringClass, "System", "String")                                                                                                     \
    X(enumClass, "System", "Enum")                                                                                                         \
    X(arrayClass, "System", "Array")                                                                                                       \
    X(delegateClass, "System", "Delegate")                                                                                                 \
    X(multicastDelegateClass, "System", "MulticastDelegate")                                                                               \
    X(asyncResultClass, "System.Runtime.Remoting.Messaging", "AsyncResult")                                                                \
    X(manualResetEventClass, "System.Threading", "ManualResetEvent")                                                                       \
    X(typeClass, "System", "Type")                                                                                                         \
    X(monoTypeClass, "System", "MonoType")                                                                                                 \
    X(exceptionClass, "System", "Exception")                                                                                               \
    X(threadClass, "System.Threading", "Thread")                                                                                           \
    X(appDomainClass, "System", "AppDomain")                                                                                               \
    X(appDomainSetupClass, "System", "AppDomainSetup")                                                                                     \
    X(fieldInfoClass, "System.Reflection", "FieldInfo")                                                                                    \
    X(methodInfoClass, "System.Reflection", "MethodInfo")                                                                                  \
    X(propertyInfoClass, "System.Reflection", "PropertyInfo")                                                                              \
    X(eventInfoClass, "System.Reflection", "EventInfo")                                                                                    \
    X(monoEventInfoClass, "System.Reflection", "MonoEventInfo")                                                                            \
    X(stringBuilderClass, "System.Text", "StringBuilder")                                                                                  \
    X(stackFrameClass, "System.Diagnostics", "StackFrame")                                                                                 \
    X(stackTraceClass, "System.Diagnostics", "StackTrace")                                                                                 \
    X(marshalClass, "System.Reflection.Emit", "UnmanagedMarshal")                                                                          \
    X(typedReferenceClass, "System", "TypedReference")                                                                                     \
    X(marshalByRefObjectClass, "System", "MarshalByRefObject")                                                                             \
    X(genericIListClass, "System.Collections.Generic", "IList`1")                                                                          \
    X(genericICollectionClass, "System.Collections.Generic", "ICollection`1")                                                              \
    X(genericIEnumerableClass, "System.Collections.Generic", "IEnumerable`1")                                                              \
    X(genericNullableClass, "System", "Nullable`1")                                                                                        \
    X(comObjectClass, "System", "__TarvicComObject")                                                                                       \
    X(customAttributeDataClass, "System.Reflection", "CustomAttributeData")                                                                \
    X(versionClass, "System", "Version")                                                                                                   \
    X(cultureInfoClass, "System.Globalization", "CultureInfo")                                                                             \
    X(asyncCallClass, "System", "MonoAsyncCall")                                                                                           \
    X(assemblyClass, "System.Reflection", "Assembly")                                                                                      \
    X(assemblyNameClass, "System.Reflection", "AssemblyName")                                                                              \
    X(enumInfoClass, "System", "MonoEnumInfo")                                                                                             \
    X(monoFieldClass, "System.Reflection", "MonoField")                                                                                    \
    X(monoMethodClass, "System.Reflection", "MonoMethod")                                                                                  \
    X(monoMethodInfoClass, "System.Reflection", "MonoMethodInfo")                                                                          \
    X(monoPropertyInfoClass, "System.Reflection", "MonoPropertyInfo")                                                                      \
    X(parameterInfoClass, "System.Reflection", "ParameterInfo")                                                                            \
    X(moduleClass, "System.Reflection", "Module")                                                                                          \
    X(pointerClass, "System.Reflection", "Pointer")                                                                                        \
    X(systemExceptionClass, "System", "SystemException")                                                                                   \
    X(argumentExceptionClass, "System", "ArgumentException")                                                                               \
    X(safeHandleClass, "System.Runtime.InteropServices", "SafeHandle")                                                                     \
    X(sortKeyClass, "System.Globalization", "SortKey")                                                                                     \
    X(dbNullClass, "System", "DBNull")                                                                                                     \
    X(errorWrapperClass, "System.Runtime.InteropServices", "ErrorWrapper")                                                                 \
    X(missingClass, "System.Reflection", "Missing")                                                                                        \
    X(valueTypeClass, "System", "ValueType")

namespace tarvic::vm
{
struct CoreClassTable
{
    const TarvicImage* corlib;
#define TARVIC_CORE_CLASS_FIELD(field, namespaze, name) TarvicClass* field;
    TARVIC_CORE_CLASSES(TARVIC_CORE_CLASS_FIELD)
#undef TARVIC_CORE_CLASS_FIELD
};

extern CoreClassTable g_CoreClasses;

constexpr int kCoreClassCount = 0
#define TARVIC_CORE_CLASS_COUNT(field, namespaze, name) +1
    TARVIC_CORE_CLASSES(TARVIC_CORE_CLASS_COUNT)
#undef TARVIC_CORE_CLASS_COUNT
    ;
static_assert(kCoreClassCount == 67);

// Zeroes the table, loads "mscorlib.dll" by name and binds every class from
// its image (start-up, after the metadata cache is initialised).
void BindCoreClasses();
} // namespace tarvic::vm
