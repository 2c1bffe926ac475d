#pragma once

#include <functional>
#include <map>
#include <string>

// Stand-in for the platform's object runtime: classes registered by name, each
// with instance methods keyed by their selector text and inherited through the
// superclass, so code can ask whether an object answers a selector, call it by
// name, and add or replace methods at run time. Main thread.

struct ObjCObject;
// An instance method: the receiver and one argument (null for none).
using ObjCMethodImp = void (*)(ObjCObject* self, void* argument);

class ObjCClass
{
public:
    ObjCClass(std::string name, ObjCClass* superclass, std::function<ObjCObject*(ObjCClass& cls)> factory)
        : m_Name(std::move(name)), m_Superclass(superclass), m_Factory(std::move(factory))
    {
    }

    const std::string& GetName() const { return m_Name; }
    ObjCClass* GetSuperclass() const { return m_Superclass; }
    // The class's own method or an inherited one; null when it answers none.
    ObjCMethodImp FindInstanceMethod(const std::string& selector) const;
    bool HasOwnMethod(const std::string& selector) const { return m_Methods.count(selector) != 0; }
    // False, changing nothing, when the class already has its own method of that name.
    bool AddMethod(const std::string& selector, ObjCMethodImp imp);
    // Sets the own method's implementation; gives the previous one (null when new).
    ObjCMethodImp ReplaceMethod(const std::string& selector, ObjCMethodImp imp);
    bool IsSubclassOf(const ObjCClass& other) const;
    // A new instance from the factory of the class or its nearest superclass
    // that has one, given this class to make it of; null when none has.
    ObjCObject* CreateInstance() const;

private:
    std::string m_Name;
    ObjCClass* m_Superclass;
    std::function<ObjCObject*(ObjCClass& cls)> m_Factory;
    std::map<std::string, ObjCMethodImp> m_Methods;
};

// Registers (or returns the registered) class of that name; the superclass is
// looked up by name (null or unknown: a root class).
ObjCClass& ObjCRegisterClass(const char* name, const char* superclassName, std::function<ObjCObject*(ObjCClass& cls)> factory = nullptr);
// The class of that name, or null.
ObjCClass* ObjCGetClass(const char* name);
// Forgets a class (tests that registered one).
void ObjCRemoveClass(const char* name);

// The root of the stand-in objects: its class decides what it answers.
struct ObjCObject
{
    explicit ObjCObject(ObjCClass* objectClass) : isa(objectClass) {}
    virtual ~ObjCObject() = default;
    ObjCObject(const ObjCObject&) = delete;
    ObjCObject& operator=(const ObjCObject&) = delete;

    bool RespondsToSelector(const char* selector) const;
    // Calls the method; false when the object answers no such selector.
    bool PerformSelector(const char* selector, void* argument = nullptr);

    ObjCClass* isa;
};

// The platform's assertion handler: prints "Assertion failure in <source>:
// <message>" to standard error and ends the process.
[[noreturn]] void NSAssertionFailure(const char* message, const char* source);
