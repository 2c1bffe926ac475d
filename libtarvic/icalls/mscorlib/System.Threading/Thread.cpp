/*
 * Backs the managed Thread class: start and release, name, state and culture caches. Most calls
 * convert the managed thread to TarvicThread and forward to vm::Thread. The culture caches are
 * handled here, with writers taking the thread's synchronisation lock and readers relying on
 * atomic loads. FreeThread_internal gives up that lock, so it must come after all other use of the
 * thread's lock.
 */
#include "libtarvic/include/vm/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"
#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/os/Thread.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
namespace
{
// The class library's cached cultures: slots 0-3 the current culture, 4-7 the
// current UI culture.
constexpr int32_t kCultureSlotsPerGroup = 4;
constexpr int32_t kCultureGroupCurrent = 0;
constexpr int32_t kCultureGroupUi = 1;
// The only domain there is.
constexpr int32_t kDomainId = 1;

// Both types name the same object in memory, so this changes the view and makes no copy.
TarvicThread* AsThread(System_Threading_Thread* thread)
{
    return reinterpret_cast<TarvicThread*>(thread);
}

// Group 0 starts at slot 0 and group 1 at slot 4 of the one shared array.
TarvicObject** CultureSlots(TarvicArray* cache, int32_t group)
{
    return reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(cache)) + group * kCultureSlotsPerGroup;
}

// Under the thread's lock: the group's first occupied slot takes the culture,
// the group's last slot when none is occupied. Readers take no lock, so every
// slot and the array itself are published with release stores.
void StoreCulture(System_Threading_Thread* self, System_Object* culture, int32_t group)
{
    TarvicThread* const thread = AsThread(self);
    // The lock keeps two first-time writers from each creating an array and losing the other's
    // culture.
    os::FastAutoLock lock(vm::Thread::GetSynchronisationLock(thread));
    std::atomic_ref<TarvicArray*> cacheSlot(thread->cachedCultureInfo);
    // A relaxed load is enough here, since writers change this field only under the lock just
    // taken.
    TarvicArray* cache = cacheSlot.load(std::memory_order_relaxed);
    if (cache == nullptr)
    {
        cache = vm::Array::New(vm::g_CoreClasses.objectClass, 2 * kCultureSlotsPerGroup);
        // The array becomes visible before it holds the culture, so a reader may find it with
        // empty slots and return null.
        cacheSlot.store(cache, std::memory_order_release);
    }
    TarvicObject** slots = CultureSlots(cache, group);
    // In an empty group the first culture goes to slot 3 of the group. The next store finds that
    // slot occupied and replaces it, so a group filled only through here holds one culture at a
    // time.
    int32_t target = kCultureSlotsPerGroup - 1;
    for (int32_t i = 0; i < kCultureSlotsPerGroup; ++i)
    {
        if (std::atomic_ref<TarvicObject*>(slots[i]).load(std::memory_order_relaxed) != nullptr)
        {
            target = i;
            break;
        }
    }
    // This release store pairs with the acquire load in CachedCulture, so a reader that sees the
    // pointer also sees the object's contents written before it. Storing null empties the slot.
    std::atomic_ref<TarvicObject*>(slots[target]).store(reinterpret_cast<TarvicObject*>(culture), std::memory_order_release);
}

// Scans in the same ascending order as StoreCulture, so it finds the slot that the last store
// replaced. Null means that no array exists yet or that the group is empty.
System_Object* CachedCulture(System_Threading_Thread* self, int32_t group)
{
    TarvicArray* const cache = std::atomic_ref<TarvicArray*>(AsThread(self)->cachedCultureInfo).load(std::memory_order_acquire);
    if (cache == nullptr)
        return nullptr;
    TarvicObject** slots = CultureSlots(cache, group);
    for (int32_t i = 0; i < kCultureSlotsPerGroup; ++i)
    {
        if (TarvicObject* culture = std::atomic_ref<TarvicObject*>(slots[i]).load(std::memory_order_acquire))
            return reinterpret_cast<System_Object*>(culture);
    }
    return nullptr;
}

// A new byte array with the stored bytes, never more than the stored array has.
TarvicArray* CopySerialised(TarvicThread* thread, TarvicArray* TarvicThread::*bytes, int32_t TarvicThread::*length)
{
    // The lock is held until the copy is complete, so a writer that takes it cannot swap the array
    // or its length halfway. The two member pointers let one body serve both cultures.
    os::FastAutoLock lock(vm::Thread::GetSynchronisationLock(thread));
    TarvicArray* const stored = thread->*bytes;
    if (stored == nullptr)
        return nullptr;
    // A recorded length of 40 with a 32-byte array copies 32 bytes. A negative length gives an
    // empty array, not null.
    const int32_t count = std::clamp(thread->*length, 0, int32_t(vm::Array::GetLength(stored)));
    TarvicArray* copy = vm::Array::New(vm::g_CoreClasses.byteClass, count);
    std::memcpy(vm::Array::GetFirstElementAddress(copy), vm::Array::GetFirstElementAddress(stored), size_t(count));
    return copy;
}
} // namespace

void Thread::InitializeThreadObject_internal(System_Threading_Thread* self)
{
    TarvicThread* const thread = AsThread(self);
    // The returned lock is dropped; the call is made only for its effect on the thread.
    vm::Thread::GetSynchronisationLock(thread);
    thread->apartmentState = uint8_t(os::kApartmentStateUnknown);
}

intptr_t Thread::StartThread_internal(System_Threading_Thread* self, System_MulticastDelegate* start)
{
    return reinterpret_cast<intptr_t>(vm::Thread::StartManagedThread(AsThread(self), reinterpret_cast<TarvicObject*>(start)));
}

void Thread::FreeThread_internal(System_Threading_Thread* self, intptr_t handle)
{
    TarvicThread* const thread = AsThread(self);
    // The lock and the name are released even when the handle is 0; only the native record depends
    // on the handle.
    vm::Thread::FreeSynchronisationLock(thread);
    utils::Memory::Free(thread->name);
    // Clearing the pointer and length keeps a second call from freeing the same name again.
    thread->name = nullptr;
    thread->nameLength = 0;
    if (handle == 0)
        return;
    // The field is cleared only if it still refers to the record being deleted, so a different
    // native thread stays attached.
    if (thread->nativeThread == reinterpret_cast<void*>(handle))
        thread->nativeThread = nullptr;
    delete reinterpret_cast<os::Thread*>(handle);
}

System_Threading_Thread* Thread::GetCurrentThread_internal()
{
    return reinterpret_cast<System_Threading_Thread*>(vm::Thread::Current());
}

int32_t Thread::GetDomainId_internal()
{
    return kDomainId;
}

int32_t Thread::GetNewManagedId()
{
    return vm::Thread::GetNewManagedId();
}

void Thread::SetName_internal(System_Threading_Thread* self, System_String* name)
{
    const auto* text = reinterpret_cast<const TarvicString*>(name);
    // A null name is passed on as a null pointer with length 0. Otherwise the pointer leads into
    // the string object itself, with no copy made here.
    vm::Thread::SetName(AsThread(self), text != nullptr ? text->chars : nullptr, text != nullptr ? text->length : 0);
}

void Thread::SetState_internal(System_Threading_Thread* self, int32_t state)
{
    vm::Thread::SetState(AsThread(self), state);
}

void Thread::ClrState_internal(System_Threading_Thread* self, int32_t state)
{
    vm::Thread::ClrState(AsThread(self), state);
}

System_Object* Thread::GetCachedCurrentCulture(System_Threading_Thread* self)
{
    return CachedCulture(self, kCultureGroupCurrent);
}

System_Object* Thread::GetCachedCurrentUICulture(System_Threading_Thread* self)
{
    return CachedCulture(self, kCultureGroupUi);
}

void Thread::SetCachedCurrentCulture(System_Threading_Thread* self, System_Object* culture)
{
    StoreCulture(self, culture, kCultureGroupCurrent);
}

void Thread::SetCachedCurrentUICulture(System_Threading_Thread* self, System_Object* culture)
{
    StoreCulture(self, culture, kCultureGroupUi);
}

TarvicArray* Thread::GetSerializedCurrentCulture(System_Threading_Thread* self)
{
    return CopySerialised(AsThread(self), &TarvicThread::serializedCultureInfo, &TarvicThread::serializedCultureInfoLength);
}

TarvicArray* Thread::GetSerializedCurrentUICulture(System_Threading_Thread* self)
{
    return CopySerialised(AsThread(self), &TarvicThread::serializedUiCultureInfo, &TarvicThread::serializedUiCultureInfoLength);
}

void Thread::MemoryBarrier()
{
    vm::Thread::MemoryBarrier();
}

System_Object* Thread::PassThrough_internal(System_Object* value, System_Object* /*ignored*/)
{
    // The same pointer comes back untouched, and the second argument plays no part.
    return value;
}
} // namespace tarvic::icalls::mscorlib::System::Threading
