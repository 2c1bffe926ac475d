#pragma once

// Reflection calls on types, delegates, assemblies and custom attributes
// that sit with the environment calls. Reflection objects hold their runtime
// record in the first field after the header.

#include <cstdint>

struct TarvicArray;
struct TarvicObject;
struct TarvicString;

namespace tarvic::icalls::mscorlib::System::Reflection
{
struct CustomAttributeHelpers
{
    // The member's attribute objects; with a filter type only those of a
    // class the filter class is assignable from, in order.
    static TarvicArray* GetCustomAttributesInternal(TarvicObject* member, TarvicObject* attributeType);
    static bool IsDefinedInternal(TarvicObject* member, TarvicObject* attributeType);
};

struct TypeHelpers
{
    static TarvicObject* GetTypeAssembly(TarvicObject* type);
    static int32_t GetTypeAttributes(TarvicObject* type);
    static int32_t GetArrayRank(TarvicObject* type);
    // Null for a by-reference type; the owner for a generic parameter.
    static TarvicObject* GetDeclaringType(TarvicObject* type);
    static bool IsGenericParameter(TarvicObject* type);
    static TarvicObject* GetTypeModule(TarvicObject* type);
};

struct DelegateHelpers
{
    // A new delegate of the type bound to the target and the method object's
    // method.
    static TarvicObject* CreateDelegateInternal(TarvicObject* delegateType, TarvicObject* target, TarvicObject* method);
    static void SetDelegateInvokeImpl(TarvicObject* delegate);
};

struct AssemblyHelpers
{
    static TarvicString* GetAssemblyFullName(TarvicObject* assembly);
    static TarvicString* GetAssemblyLocation(TarvicObject* assembly);
    // The assembly of the calling method's image, read from the thread's
    // managed frames; the core library's when there is none.
    static TarvicObject* GetCallingAssembly();
};
} // namespace tarvic::icalls::mscorlib::System::Reflection
