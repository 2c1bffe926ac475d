// The helpers of CoreSupport.h.

#include "CoreSupport.h"

#include <algorithm>

#include "tarvic-program.h"
#include "libtarvic/include/vm/EntryCall.h"

namespace corelib
{
int32_t ObjectSlot(const char* name, int32_t parameterCount)
{
    TarvicClass* objectClass = tarvic::vm::g_CoreClasses.objectClass;
    tarvic::vm::Class::Init(objectClass);
    const TarvicMethodInfo* method = tarvic::vm::Class::GetMethodFromName(objectClass, name, parameterCount);
    return method != nullptr && method->slot != 0xffff ? int32_t(method->slot) : -1;
}

bool ObjectEquals(System_Object* a, System_Object* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    static const int32_t s_Slot = ObjectSlot("Equals", 1);
    const TarvicVirtualInvokeData entry = ObjectVirtual(reinterpret_cast<TarvicObject*>(a), s_Slot);
    if (entry.methodPtr == nullptr)
        return false;
    return tarvic::vm::CallEntry<bool>(entry.methodPtr, a, entry.method, b);
}

int32_t ObjectHashCode(System_Object* object)
{
    if (object == nullptr)
        return 0;
    static const int32_t s_Slot = ObjectSlot("GetHashCode", 0);
    const TarvicVirtualInvokeData entry = ObjectVirtual(reinterpret_cast<TarvicObject*>(object), s_Slot);
    if (entry.methodPtr == nullptr)
        return int32_t(tarvic::vm::IdentityHash(object));
    return tarvic::vm::CallEntry<int32_t>(entry.methodPtr, object, entry.method);
}

System_String* ObjectToString(System_Object* object)
{
    if (object == nullptr)
        return EmptyString();
    static const int32_t s_Slot = ObjectSlot("ToString", 0);
    const TarvicVirtualInvokeData entry = ObjectVirtual(reinterpret_cast<TarvicObject*>(object), s_Slot);
    if (entry.methodPtr == nullptr)
        return NewString(std::string_view(tarvic::vm::Class::GetName(reinterpret_cast<TarvicObject*>(object)->klass)));
    System_String* text = tarvic::vm::CallEntry<System_String*>(entry.methodPtr, object, entry.method);
    return text != nullptr ? text : EmptyString();
}

bool BoxedValueEquals(TarvicClass* valueClass, const void* a, const void* b)
{
    static const int32_t s_Slot = ObjectSlot("Equals", 1);
    tarvic::vm::Class::Init(valueClass);
    const int32_t size = tarvic::vm::Class::GetValueSize(valueClass);
    if (s_Slot >= 0 && uint32_t(s_Slot) < valueClass->vtableCount)
    {
        const TarvicVirtualInvokeData& entry = tarvic::vm::VTableOf(valueClass)[s_Slot];
        if (entry.method != nullptr && entry.method->klass == valueClass && entry.methodPtr != nullptr)
        {
            // The value type's own Equals, through the slot's entry taking a box
            // of the value, with a box of the other.
            TarvicObject* self = tarvic::vm::Object::Box(valueClass, const_cast<void*>(a));
            TarvicObject* other = tarvic::vm::Object::Box(valueClass, const_cast<void*>(b));
            return tarvic::vm::CallEntry<bool>(entry.methodPtr, self, entry.method, other);
        }
    }
    return std::memcmp(a, b, size_t(size)) == 0;
}

System_String* NewString(std::u16string_view text)
{
    if (text.empty())
        return EmptyString();
    TarvicString* made = tarvic::vm::String::NewSize(int32_t(text.size()));
    std::copy(text.begin(), text.end(), tarvic::vm::String::GetChars(made));
    return ToManaged(made);
}

System_String* NewString(std::string_view ascii)
{
    return ToManaged(tarvic::vm::String::NewLen(ascii.data(), uint32_t(ascii.size())));
}

System_String* EmptyString()
{
    return ToManaged(tarvic::vm::String::NewSize(0));
}

void Raise(const char* name, const char* message, const char* namespaze)
{
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::FromNameMsg(tarvic::vm::Image::GetCorlib(), namespaze, name, message));
}

void RaiseArgumentNull(const char* parameter)
{
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException(parameter));
}

void RaiseArgumentOutOfRange(const char* parameter, const char* message)
{
    TarvicObject* exception =
        tarvic::vm::Exception::FromNameMsg(tarvic::vm::Image::GetCorlib(), "System", "ArgumentOutOfRangeException", message);
    reinterpret_cast<System_ArgumentException*>(exception)->param_name = NewString(std::string_view(parameter));
    tarvic::vm::Exception::Raise(exception);
}
} // namespace corelib
