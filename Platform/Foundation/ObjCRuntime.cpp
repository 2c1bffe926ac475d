/*
 * Resolves classes and methods by their text at run time. One process-wide table owns the classes;
 * superclass links and the isa pointers of objects only refer to them. A call by name goes from
 * the object to its class and up the superclass chain until a class holds the selector, and the
 * implementation found gets the object itself as receiver. Superclasses are bound once, at
 * registration, so a parent has to be registered before its children.
 */
#include "Platform/Foundation/ObjCRuntime.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace
{
// Looked up by C text without a string made for each lookup: every web
// request resolves its classes by name.
using ObjCClassMap = std::map<std::string, std::unique_ptr<ObjCClass>, std::less<>>;

// Built on first use, so a registration made while other static objects are still being
// constructed finds a live table.
ObjCClassMap& ObjCClassTable()
{
    static ObjCClassMap table;
    return table;
}
} // namespace

ObjCMethodImp ObjCClass::FindInstanceMethod(const std::string& selector) const
{
    for (const ObjCClass* cls = this; cls != nullptr; cls = cls->m_Superclass)
    {
        // The nearest class wins, so an own method overrides an inherited one. An entry with a
        // null implementation ends the search too and hides the inherited method.
        const auto found = cls->m_Methods.find(selector);
        if (found != cls->m_Methods.end())
            return found->second;
    }
    return nullptr;
}

bool ObjCClass::AddMethod(const std::string& selector, ObjCMethodImp imp)
{
    return m_Methods.emplace(selector, imp).second;
}

ObjCMethodImp ObjCClass::ReplaceMethod(const std::string& selector, ObjCMethodImp imp)
{
    // For a new selector this lookup inserts a null slot, which is how the returned previous value
    // comes to be null.
    ObjCMethodImp& slot = m_Methods[selector];
    const ObjCMethodImp previous = slot;
    slot = imp;
    return previous;
}

bool ObjCClass::IsSubclassOf(const ObjCClass& other) const
{
    for (const ObjCClass* cls = this; cls != nullptr; cls = cls->m_Superclass)
    {
        if (cls == &other)
            return true;
    }
    return false;
}

ObjCObject* ObjCClass::CreateInstance() const
{
    for (const ObjCClass* cls = this; cls != nullptr; cls = cls->m_Superclass)
    {
        if (cls->m_Factory)
        {
            // The instance belongs to the class asked for, a subclass of the factory's.
            return cls->m_Factory(const_cast<ObjCClass&>(*this));
        }
    }
    return nullptr;
}

ObjCClass& ObjCRegisterClass(const char* name, const char* superclassName, std::function<ObjCObject*(ObjCClass& cls)> factory)
{
    auto& table = ObjCClassTable();
    auto found = table.find(std::string_view(name));
    // A repeated registration changes nothing: its superclass and factory are dropped.
    if (found != table.end())
        return *found->second;
    ObjCClass* superclass = superclassName != nullptr ? ObjCGetClass(superclassName) : nullptr;
    auto& slot = table[name];
    slot = std::make_unique<ObjCClass>(name, superclass, std::move(factory));
    return *slot;
}

ObjCClass* ObjCGetClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto& table = ObjCClassTable();
    const auto found = table.find(std::string_view(name));
    return found != table.end() ? found->second.get() : nullptr;
}

void ObjCRemoveClass(const char* name)
{
    // The table owns the class, so this destroys it; subclasses and instances still pointing to it
    // must not be used afterwards.
    ObjCClassTable().erase(name);
}

bool ObjCObject::RespondsToSelector(const char* selector) const
{
    return isa != nullptr && isa->FindInstanceMethod(selector) != nullptr;
}

bool ObjCObject::PerformSelector(const char* selector, void* argument)
{
    const ObjCMethodImp imp = isa != nullptr ? isa->FindInstanceMethod(selector) : nullptr;
    if (imp == nullptr)
        return false;
    imp(this, argument);
    return true;
}

void NSAssertionFailure(const char* message, const char* source)
{
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failure in %s: %s\n", source != nullptr ? source : "", message != nullptr ? message : "");
    std::fflush(stderr);
    std::abort();
}
