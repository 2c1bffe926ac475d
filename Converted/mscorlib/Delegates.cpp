// Hand-written bodies of System.Delegate: combining and removing through the
// invocation list that the generated Invoke walks, and binding a method found
// by reflection.

#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Reflection.h"
#include "CoreSupport.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "tarvic-program.h"

namespace
{
// The members of a delegate in calling order: its list, or itself.
std::vector<System_Delegate*> MembersOf(System_Delegate* d)
{
    std::vector<System_Delegate*> members;
    if (d == nullptr)
        return members;
    if (d->delegates == nullptr)
    {
        members.push_back(d);
        return members;
    }
    auto** items = reinterpret_cast<System_Delegate**>(tarvic::vm::Array::GetFirstElementAddress(d->delegates));
    members.assign(items, items + tarvic::vm::Array::GetLength(d->delegates));
    return members;
}

bool SameMember(const System_Delegate* a, const System_Delegate* b)
{
    return a->m_target == b->m_target && a->method_ == b->method_ && a->method_ptr == b->method_ptr;
}

// A delegate of the class of `like` calling the members in order; the single
// member itself when there is one, null for none.
System_Delegate* FromMembers(System_Delegate* like, const std::vector<System_Delegate*>& members)
{
    if (members.empty())
        return nullptr;
    if (members.size() == 1)
        return members[0];
    TarvicClass* klass = reinterpret_cast<TarvicObject*>(like)->klass;
    auto* combined = reinterpret_cast<System_Delegate*>(tarvic::vm::Object::New(klass));
    // The fields of the last member, as a single call of it would have them.
    const System_Delegate* last = members.back();
    combined->method_ptr = last->method_ptr;
    combined->invoke_impl = last->invoke_impl;
    combined->m_target = last->m_target;
    combined->method_ = last->method_;
    TarvicArray* list = tarvic::vm::Array::New(tarvic::vm::Class::GetParent(tarvic::vm::Class::GetParent(klass)), int32_t(members.size()));
    auto** items = reinterpret_cast<System_Delegate**>(tarvic::vm::Array::GetFirstElementAddress(list));
    for (size_t i = 0; i < members.size(); ++i)
        items[i] = members[i];
    combined->delegates = list;
    return combined;
}

const TarvicMethodInfo* BoundMethod(const System_Delegate* d)
{
    return reinterpret_cast<const TarvicMethodInfo*>(d->method_);
}

bool SameType(const TarvicType* a, const TarvicType* b)
{
    return tarvic::vm::Class::FromType(a) == tarvic::vm::Class::FromType(b) && a->byref == b->byref;
}
} // namespace

TV_BODY(System_Delegate_get_Method)
{
    (void)method;
    const TarvicMethodInfo* bound = BoundMethod(self);
    if (bound == nullptr)
        return nullptr;
    return reinterpret_cast<System_Reflection_MethodInfo*>(tarvic::vm::Reflection::GetMethodObject(bound, nullptr));
}

TV_BODY(System_Delegate_get_Target)
{
    (void)method;
    return self->m_target;
}

TV_BODY(System_Delegate_Combine)
{
    (void)method;
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    if (reinterpret_cast<TarvicObject*>(a)->klass != reinterpret_cast<TarvicObject*>(b)->klass)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", "Delegates must be of the same type."));
    std::vector<System_Delegate*> members = MembersOf(a);
    const std::vector<System_Delegate*> more = MembersOf(b);
    members.insert(members.end(), more.begin(), more.end());
    return FromMembers(a, members);
}

TV_BODY(System_Delegate_Remove)
{
    (void)method;
    if (source == nullptr || value == nullptr)
        return source;
    if (reinterpret_cast<TarvicObject*>(source)->klass != reinterpret_cast<TarvicObject*>(value)->klass)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", "Delegates must be of the same type."));
    std::vector<System_Delegate*> members = MembersOf(source);
    const std::vector<System_Delegate*> removed = MembersOf(value);
    for (size_t start = members.size() >= removed.size() ? members.size() - removed.size() + 1 : 0; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = SameMember(members[start + i], removed[i]);
        if (!match)
            continue;
        members.erase(members.begin() + std::ptrdiff_t(start), members.begin() + std::ptrdiff_t(start + removed.size()));
        return FromMembers(source, members);
    }
    return source;
}

TV_BODY(System_Delegate_GetInvocationList)
{
    (void)method;
    const std::vector<System_Delegate*> members = MembersOf(self);
    TarvicClass* delegateClass = tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), "System", "Delegate");
    TarvicArray* list = tarvic::vm::Array::New(delegateClass, int32_t(members.size()));
    auto** items = reinterpret_cast<System_Delegate**>(tarvic::vm::Array::GetFirstElementAddress(list));
    for (size_t i = 0; i < members.size(); ++i)
        items[i] = members[i];
    return list;
}

TV_BODY(System_Delegate_Equals)
{
    (void)method;
    auto* other = reinterpret_cast<System_Delegate*>(obj);
    if (other == nullptr || reinterpret_cast<TarvicObject*>(other)->klass != reinterpret_cast<TarvicObject*>(self)->klass)
        return false;
    const std::vector<System_Delegate*> a = MembersOf(self);
    const std::vector<System_Delegate*> b = MembersOf(other);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameMember(a[i], b[i]))
            return false;
    return true;
}

TV_BODY(System_Delegate_GetHashCode)
{
    (void)method;
    return int32_t(tarvic::vm::IdentityHash(reinterpret_cast<const void*>(self->method_)));
}

// The method fits when its parameters and result are the Invoke method's:
// all of them with a target or for a static method, or all but the first,
// which becomes the receiver, for an instance method without one.
TV_BODY(System_Delegate_CreateDelegate)
{
    TV_METHOD_INIT(System_Delegate_CreateDelegate);
    (void)method;
    if (type == nullptr)
        corelib::RaiseArgumentNull("type");
    if (method_ == nullptr)
        corelib::RaiseArgumentNull("method");
    TarvicClass* delegateClass = tarvic::vm::Class::FromSystemType(reinterpret_cast<TarvicObject*>(type));
    if (delegateClass == nullptr || !tarvic::vm::Class::HasParent(delegateClass, TV_CLASS(System.MulticastDelegate)))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("type", "Type must derive from Delegate."));
    const TarvicMethodInfo* target =
        reinterpret_cast<const TarvicMethodInfo*>(reinterpret_cast<System_Reflection_MonoMethod*>(method_)->mhandle);
    const TarvicMethodInfo* invoke = tarvic::vm::Class::GetMethodFromName(delegateClass, "Invoke", -1);
    bool fits = invoke != nullptr && target != nullptr && SameType(invoke->returnType, target->returnType);
    const bool isStatic = (target != nullptr && (target->flags & 0x10) != 0);
    const bool open = fits && !isStatic && firstArgument == nullptr;
    if (fits)
    {
        const uint32_t skip = open ? 1 : 0;
        fits = uint32_t(invoke->parametersCount) == target->parametersCount + skip;
        if (fits && open)
            fits = tarvic::vm::Class::IsAssignableFrom(target->klass, tarvic::vm::Class::FromType(invoke->parameters[0].parameterType));
        for (uint32_t i = 0; fits && i < target->parametersCount; ++i)
            fits = SameType(invoke->parameters[i + skip].parameterType, target->parameters[i].parameterType);
        if (fits && !isStatic && !open)
            fits = tarvic::vm::Class::IsAssignableFrom(target->klass, reinterpret_cast<TarvicObject*>(firstArgument)->klass);
    }
    if (!fits)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", "Error binding to target method."));
    TarvicObject* made = tarvic::vm::Object::New(delegateClass);
    const TarvicMethodInfo* constructor = tarvic::vm::Class::GetMethodFromName(delegateClass, ".ctor", 2);
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(constructor), made, constructor,
                                isStatic ? nullptr : firstArgument, reinterpret_cast<intptr_t>(target));
    return reinterpret_cast<System_Delegate*>(made);
}
