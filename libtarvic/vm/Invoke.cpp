// Calling managed methods through their invokers, parameterless construction,
// delegate calls, the missing-code error, type initialisers and the
// unhandled-exception event.

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/TypeRecords.h"
#include "libtarvic/os/FastMutex.h"
#include "Runtime/Threads/LockRank.h"
#include "libtarvic/os/Thread.h"

namespace tarvic::vm
{
namespace
{
#if !defined(NDEBUG)
// A wait for another thread's static constructor longer than this is logged
// once in debug builds: it is most likely two constructors waiting for each other.
constexpr auto kLongTypeInitializerWait = std::chrono::seconds(10);
#endif

// One lock for the initialisers of all classes. It is allocated on first use and not deleted, so
// it stays usable while static objects are destroyed at exit.
os::FastMutex& TypeInitializationLock()
{
    static os::FastMutex* s_Lock = new os::FastMutex(LockRank::kTypeInitialization);
    return *s_Lock;
}

// The check and the call; a managed exception lands in *caught.
TarvicObject* CallCatching(const TarvicMethodInfo* method, void* target, void** args, TarvicObject** caught)
{
    try
    {
        // Inside the try, so a method without code reports its error the same way as an exception
        // the method itself raised. On success *caught is left alone, so callers set it to null
        // first.
        Runtime::RaiseIfMethodHasNoCode(method);
        return static_cast<TarvicObject*>(method->invoker(method, target, args));
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        *caught = raised.exception;
        return nullptr;
    }
}

// With a null exception slot a managed exception is dropped, and the caller sees just a null
// result.
TarvicObject* CallStoring(const TarvicMethodInfo* method, void* target, void** args, TarvicObject** exception)
{
    TarvicObject* caught = nullptr;
    TarvicObject* result = CallCatching(method, target, args, &caught);
    if (exception != nullptr)
        *exception = caught;
    return result;
}

// Collected memory, so that values holding references stay alive while only
// the argument pointers refer to them.
void* ValueStorage(const TarvicClass* klass)
{
    // instanceSize counts the object header, which a bare value lacks: an instanceSize of 20 with
    // a 16-byte header gives 4 bytes.
    return gc::GarbageCollector::Allocate(klass->instanceSize - sizeof(TarvicObject));
}

// For a method that returns a pointer, value is that raw pointer and not a managed object, so it
// must not be dereferenced here. The result holds the pointer at offset 16 and the reflection
// object of its type at offset 24.
TarvicObject* MakePointerObject(TarvicObject* value, const TarvicType* pointerType)
{
    TarvicObject* pointer = Object::New(g_CoreClasses.pointerClass);
    void* data = value;
    TarvicObject* typeObject = Reflection::GetTypeObject(pointerType);
    std::memcpy(reinterpret_cast<uint8_t*>(pointer) + 16, &data, sizeof(data));
    std::memcpy(reinterpret_cast<uint8_t*>(pointer) + 24, &typeObject, sizeof(typeObject));
    return pointer;
}

#if !defined(NDEBUG)
void LogLongWait(const TarvicClass* klass)
{
    const std::string name = Type::GetName(klass->byvalType, TypeNameFormat::IlDisplay);
    ErrorString(("A thread has waited more than 10 seconds for the type initializer of '" + name +
                 "' that another thread runs; two type initializers may be waiting for each other")
                    .c_str());
}
#endif
} // namespace

TarvicObject* Runtime::Invoke(const TarvicMethodInfo* method, void* target, void** args, TarvicObject** exception)
{
    // Cleared before the call too, so the slot holds no stale object if something other than a
    // managed exception leaves the call.
    if (exception != nullptr)
        *exception = nullptr;
    return CallStoring(method, target, args, exception);
}

TarvicInvokerMethod Runtime::GetInvokerIfHasCode(const TarvicMethodInfo* method)
{
    return method != nullptr && method->methodPointer != nullptr ? method->invoker : nullptr;
}

TarvicObject* Runtime::InvokeArray(const TarvicMethodInfo* method, void* target, TarvicArray* args, TarvicObject** exception)
{
    if (args == nullptr)
        return InvokeConvertArgs(method, target, nullptr, 0, exception);
    // The elements are passed in place, not copied, so what by-reference parameters write back
    // lands in the caller's array. The elements must therefore be references.
    return InvokeConvertArgs(method, target, reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(args)),
                             int32_t(Array::GetLength(args)), exception);
}

// Turns an array of objects into the pointers an invoker takes: a value type is passed as the
// address of its value, a reference as itself, and a by-reference one as the address of its slot
// in args. The args array can be modified, both before the call and after it.
TarvicObject* Runtime::InvokeConvertArgs(const TarvicMethodInfo* method, void* target, TarvicObject** args, int32_t count,
                                         TarvicObject** exception)
{
    // In collected memory: it is all that refers to storage made here.
    void** params = nullptr;
    void** storage = nullptr;
    bool nullableByReference = false;
    if (args != nullptr && count > 0)
    {
        // One block serves two arrays. With a count of 3, entries 0 to 2 are the pointers handed
        // to the invoker and entries 3 to 5 refer to the unpacked nullables, which are needed
        // again after the call.
        params = static_cast<void**>(gc::GarbageCollector::Allocate(sizeof(void*) * size_t(count) * 2));
        storage = params + count;
        for (int32_t i = 0; i < count && i < method->parametersCount; ++i)
        {
            const TarvicType* type = method->parameters[i].parameterType;
            TarvicClass* klass = Class::FromType(type);
            Class::Init(klass);
            // Tested before the other value types, since a nullable is one as well. Its boxed form
            // is the bare value or null, without the has-value flag, so it has to be unpacked into
            // storage of its own.
            if (Class::IsValuetype(klass) && Class::IsNullable(klass))
            {
                storage[i] = ValueStorage(klass);
                Object::UnboxNullable(args[i], klass, storage[i]);
                params[i] = storage[i];
                nullableByReference = nullableByReference || type->byref;
            }
            else if (Class::IsValuetype(klass) && type->byref)
            {
                // The new box goes into args, not just into params, so the caller can find there
                // what the method wrote to a by-reference parameter that came in as null.
                if (args[i] == nullptr)
                    args[i] = Object::New(klass);
                params[i] = Object::Unbox(args[i]);
            }
            else if (Class::IsValuetype(klass))
            {
                params[i] = args[i] != nullptr ? Object::Unbox(args[i]) : ValueStorage(klass);
            }
            else if (type->byref)
            {
                // The method replaces the reference directly in args, so nothing has to be copied
                // back after the call.
                params[i] = &args[i];
            }
            else
            {
                params[i] = args[i];
            }
        }
    }

    TarvicObject* result = nullptr;
    TarvicObject* caught = nullptr;
    TarvicClass* declaringClass = method->klass;
    // String constructors take the general path below: a string's size depends on the arguments,
    // so it cannot be allocated beforehand, and the result is the object the invoker returns.
    if (std::strcmp(method->name, ".ctor") == 0 && declaringClass != g_CoreClasses.stringClass)
    {
        if (exception != nullptr)
            *exception = nullptr;
        if (target == nullptr)
        {
            // The result is set before the constructor runs, so the new object is returned even
            // when the constructor raised; *exception alone tells the two cases apart.
            result = Object::New(declaringClass);
            CallCatching(method, result, params, &caught);
        }
        else
        {
            CallCatching(method, target, params, &caught);
            // A value type's constructor worked on the value 16 bytes past the
            // target: the result is a boxed copy. A reference class's caller keeps
            // the target itself, which is the result too.
            result = Class::IsValuetype(declaringClass) ? Object::Box(declaringClass, static_cast<uint8_t*>(target) + 16)
                                                        : static_cast<TarvicObject*>(target);
        }
    }
    else
    {
        if (exception != nullptr)
            *exception = nullptr;
        result = CallCatching(method, target, params, &caught);
    }
    if (exception != nullptr)
        *exception = caught;

    // The method changed the unpacked copy and not args, so the copy is boxed again. If args[0]
    // held 5 for a by-reference nullable int and the method set 7, args[0] now refers to a new box
    // of 7. This also happens when the method raised.
    if (nullableByReference && count > 0)
    {
        for (int32_t i = 0; i < count && i < method->parametersCount; ++i)
        {
            const TarvicType* type = method->parameters[i].parameterType;
            TarvicClass* klass = Class::FromType(type);
            if (type->byref && Class::IsNullable(klass))
                args[i] = Object::Box(klass, storage[i]);
        }
    }

    // After an exception the result stays null; without the check on caught it would be wrapped as
    // if the method had returned a null pointer.
    if (method->returnType->type == TarvicTypeEnum::Ptr && caught == nullptr)
        result = MakePointerObject(result, method->returnType);
    return result;
}

void Runtime::ObjectInit(TarvicObject* object, TarvicObject** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    const TarvicMethodInfo* constructor = Class::GetMethodFromName(object->klass, ".ctor", 0);
    // A missing constructor is logged, not raised: *exception stays null, as it does after a
    // successful run.
    if (constructor == nullptr)
    {
        const std::string name = Type::GetName(object->klass->byvalType, TypeNameFormat::IlDisplay);
        ErrorString(("The class '" + name + "' has no parameterless constructor to run").c_str());
        return;
    }
    // The invoker moves to a value type's value itself.
    CallStoring(constructor, object, nullptr, exception);
}

void Runtime::ObjectInitNoException(TarvicObject* object)
{
    ObjectInit(object, nullptr);
}

const TarvicMethodInfo* Runtime::GetDelegateInvoke(TarvicClass* delegateClass)
{
    // Delegates differ in how many parameters Invoke takes, so the lookup is by name and asks for
    // no particular count.
    return Class::GetMethodFromName(delegateClass, "Invoke", -1);
}

TarvicObject* Runtime::DelegateInvoke(TarvicObject* delegate, void** args, TarvicObject** exception)
{
    // The target is the delegate object itself; its Invoke method finds the function to call.
    return Invoke(GetDelegateInvoke(delegate->klass), delegate, args, exception);
}

void Runtime::RaiseIfMethodHasNoCode(const TarvicMethodInfo* method)
{
    // A method with code but no invoker cannot be called from native code either.
    if (method->methodPointer == nullptr || method->invoker == nullptr)
        RaiseMissingAotCode(method);
}

void Runtime::RaiseMissingAotCode(const TarvicMethodInfo* method)
{
    // Without a class there is nothing to qualify the name with, so the bare method name is used.
    const std::string name = method->klass != nullptr ? Method::GetFullName(method) : std::string(method->name);
    const std::string message = "Attempting to call method '" + name + "' for which no ahead of time (AOT) code was generated.";
    Exception::Raise(Exception::GetExecutionEngineException(message.c_str()));
}

namespace
{
// The run or the wait, out of line: the finished check before it then needs
// no frame, as converted code asks before nearly every static access.
[[gnu::noinline]] void RunOrAwaitTypeInitializer(TarvicClass* klass)
{
    // The fields are laid out before the class can be seen finished: code that
    // sees it finished reads its statics without asking. A layout that raises
    // does so before any initialisation state changes.
    Class::SetupFields(klass);
    // The three fields are plain integers in the class record; the atomic references give the
    // accesses here their ordering between threads.
    std::atomic_ref<uint32_t> finished(klass->cctorFinished);
    std::atomic_ref<uint32_t> started(klass->cctorStarted);
    std::atomic_ref<uint64_t> owner(klass->cctorThread);
    const uint64_t self = os::Thread::CurrentThreadId();

    os::FastMutex& lock = TypeInitializationLock();
    lock.Lock();
    // Checked again under the lock, because another thread may have finished the class after
    // ClassInit looked.
    if (finished.load(std::memory_order_acquire) == 1)
    {
        lock.Unlock();
        return;
    }
    if (started.load(std::memory_order_acquire) == 1)
    {
        lock.Unlock();
        // The constructor reached its own class again: go on uninitialised.
        if (owner.load(std::memory_order_acquire) == self)
            return;
        [[maybe_unused]] const auto waitStart = std::chrono::steady_clock::now();
        [[maybe_unused]] bool logged = false;
        // The wait polls without the lock, so other classes can be initialised meanwhile. If the
        // other thread's constructor raises, this one returns normally: the exception goes to the
        // thread that ran the constructor.
        while (finished.load(std::memory_order_acquire) == 0)
        {
            os::Thread::Sleep(1, false);
#if !defined(NDEBUG)
            if (!logged && std::chrono::steady_clock::now() - waitStart > kLongTypeInitializerWait)
            {
                LogLongWait(klass);
                logged = true;
            }
#endif
        }
        return;
    }
    // Both are written under the lock, so a thread that sees the class started does not miss its
    // owner. That is how a constructor that reaches its own class again is told from a second
    // thread, which must wait.
    owner.exchange(self, std::memory_order_acq_rel);
    started.exchange(1, std::memory_order_acq_rel);
    // Released before the constructor runs, since that may reach other classes whose initialisers
    // need the same lock.
    lock.Unlock();

    TarvicObject* caught = nullptr;
    if (const TarvicMethodInfo* cctor = Class::GetCCtor(klass))
        CallCatching(cctor, nullptr, nullptr, &caught);

    // Initialised also when the constructor raised: later accesses see
    // whatever static state it left.
    finished.exchange(1, std::memory_order_acq_rel);
    // Cleared after finished is set: a thread that reads an owner of 0 goes on to the wait loop
    // and leaves it at once.
    owner.exchange(0, std::memory_order_acq_rel);

    // Raised last, when the state is settled and waiting threads can go on. The constructor's own
    // exception is passed along as the cause. Later accesses find the class finished and do not
    // raise again.
    if (caught != nullptr)
    {
        const std::string name = Type::GetName(klass->byvalType, TypeNameFormat::IlDisplay);
        const std::string message = "The type initializer for '" + name + "' threw an exception.";
        Exception::Raise(Exception::GetTypeInitializationException(message.c_str(), caught));
    }
}
} // namespace

void Runtime::ClassInit(TarvicClass* klass)
{
    // A class without a static constructor leaves here, and its initialisation state is not
    // touched.
    if (!HasClassFlag(klass, ClassFlag::HasCctor))
        return;
    // The acquire pairs with the exchange that sets finished, so a thread that reads 1 also sees
    // the statics the constructor wrote.
    if (std::atomic_ref<uint32_t>(klass->cctorFinished).load(std::memory_order_acquire) == 1) [[likely]]
        return;
    RunOrAwaitTypeInitializer(klass);
}

// Raises the managed event by hand: it reads the handler from the AppDomain object, builds the
// event arguments and calls the delegate. If a part it needs is missing, it returns silently.
void Runtime::UnhandledException(TarvicObject* exception)
{
    TarvicDomain* domain = Domain::GetCurrent();
    TarvicClass* appDomainClass = g_CoreClasses.appDomainClass;
    if (domain->domain == nullptr || appDomainClass == nullptr)
        return;
    const TarvicFieldInfo* field = Class::GetFieldFromName(appDomainClass, "UnhandledException");
    if (field == nullptr)
        return;
    TarvicObject* handler = nullptr;
    // The field's offset counts from the start of the object, header included. A null delegate
    // means nobody subscribed.
    std::memcpy(&handler, reinterpret_cast<uint8_t*>(domain->domain) + field->offset, sizeof(handler));
    if (handler == nullptr)
        return;

    TarvicClass* argumentsClass = Image::ClassFromName(Image::GetCorlib(), "System", "UnhandledExceptionEventArgs");
    if (argumentsClass == nullptr)
        return;
    Class::Init(argumentsClass);
    TarvicObject* eventArguments = Object::New(argumentsClass);
    if (const TarvicMethodInfo* constructor = Class::GetMethodFromName(argumentsClass, ".ctor", 2))
    {
        bool isTerminating = true;
        // The exception is a reference and goes in as itself, while the bool is a value type and
        // goes in by address.
        void* constructorArgs[] = {exception, &isTerminating};
        Invoke(constructor, eventArguments, constructorArgs, nullptr);
    }
    void* handlerArgs[] = {domain->domain, eventArguments};
    // The null slot drops an exception raised by the handler, so it does not lead back here as
    // another unhandled one.
    DelegateInvoke(handler, handlerArgs, nullptr);
}
} // namespace tarvic::vm
