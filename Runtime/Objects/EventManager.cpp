/*
 * Keeps a singly linked listener list per object, headed by the object's m_EventIndex, with
 * entries taken from one shared pool. CreatePool has to run before AddEvent can add anything.
 * Adding gives an entry the list's reference, and removing or clearing drops it. Invoking pins the
 * entries with extra references first, so callbacks may change the list while the walk is running.
 */
#include "Runtime/Objects/EventManager.h"

#include <new>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/PoolAllocator.h"

// With 8-byte pointers: three of them make 24 bytes, the count 4, and padding fills the rest.
static_assert(sizeof(EventEntry) == 32, "listener entries fill one 32-byte pool block");

namespace
{
// Null until CreatePool has run and again after DestroyPool; AddEvent tests it.
PoolAllocator* s_EventPool = nullptr;

InitCleanupRegistration s_EventPoolRegistration(&EventManager::CreatePool, &EventManager::DestroyPool);

// Drops one reference. Entries are built by placement new in pool blocks, so the last holder runs
// the destructor by hand and returns the block.
void Release(EventEntry* entry)
{
    if (entry->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        entry->~EventEntry();
        s_EventPool->Deallocate(entry);
    }
}
} // namespace

void EventManager::CreatePool(void*)
{
    if (s_EventPool == nullptr)
        s_EventPool = KORVA_NEW(PoolAllocator, MemLabel::Manager, 32, 4096, MemLabel::PoolAlloc, 16, "EventManager");
}

void EventManager::DestroyPool(void*)
{
    KORVA_DELETE(s_EventPool, MemLabel::Manager);
    s_EventPool = nullptr;
}

void EventManager::AddEvent(Object& object, ObjectEventCallback callback, void* userData)
{
    KORVA_ASSERT_MAIN_THREAD();
    if (s_EventPool == nullptr)
    {
        ErrorString("EventManager::AddEvent called before the object model started; the listener is not added.");
        return;
    }
    // Without a block the listener is dropped and the list stays as it was.
    void* block = s_EventPool->Allocate();
    if (block == nullptr)
        return;
    // The initial count of 1 is the list's own reference.
    EventEntry* entry = new (block) EventEntry{userData, object.m_EventIndex, callback, {1}};
    object.m_EventIndex = entry;
}

void EventManager::RemoveEvent(Object& object, ObjectEventCallback callback, void* userData)
{
    KORVA_ASSERT_MAIN_THREAD();
    // Walking the address of each link lets the head and a middle entry be unlinked by the same
    // assignment.
    for (EventEntry** link = &object.m_EventIndex; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            // A running walk still holds its own reference and reads next after
            // the call, so the link stays intact.
            *link = entry->next;
            Release(entry);
            return;
        }
    }
}

bool EventManager::HasEvent(const Object& object, ObjectEventCallback callback, void* userData)
{
    KORVA_ASSERT_MAIN_THREAD();
    for (const EventEntry* entry = object.m_EventIndex; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeObjectEvents(Object& object, int32_t eventType)
{
    KORVA_ASSERT_MAIN_THREAD();
    if (object.m_EventIndex == nullptr)
        return;

    // The walk runs over a snapshot of the list, each entry pinned by one more
    // reference. Following the live links instead would skip an entry that an
    // earlier callback removed, and its pinned reference would never be dropped.
    constexpr size_t kInlineCount = 16;
    EventEntry* inlineEntries[kInlineCount];
    dynamic_array<EventEntry*> heapEntries(MemLabel::TempAlloc);
    size_t count = 0;
    // Counting first decides the storage: 16 listeners fit the stack array, 17 need the heap one.
    // No callback runs before the snapshot is filled, so the count still holds then.
    for (EventEntry* entry = object.m_EventIndex; entry != nullptr; entry = entry->next)
        ++count;
    EventEntry** entries = inlineEntries;
    if (count > kInlineCount)
    {
        heapEntries.resize(count);
        // If the array could not grow, nothing has been pinned yet and no listener is called.
        if (heapEntries.size() != count)
            return;
        entries = heapEntries.data();
    }
    size_t n = 0;
    for (EventEntry* entry = object.m_EventIndex; entry != nullptr; entry = entry->next)
    {
        entry->referenceCount.fetch_add(1, std::memory_order_acq_rel);
        entries[n++] = entry;
    }

    for (size_t i = 0; i < n; ++i)
    {
        EventEntry* entry = entries[i];
        // A count of 1 means only this walk holds it: it was removed meanwhile.
        if (entry->referenceCount.load(std::memory_order_acquire) >= 2)
            entry->callback(entry->userData, &object, eventType);
        // Drops the pin even when the callback was skipped. If listener A removes B during a walk,
        // B goes from 2 to 1, is passed over, and is freed here.
        Release(entry);
    }
}

void EventManager::ClearObjectEvents(Object& object)
{
    KORVA_ASSERT_MAIN_THREAD();
    EventEntry* entry = object.m_EventIndex;
    // The list is emptied before the first release, so the object no longer leads to entries being
    // freed.
    object.m_EventIndex = nullptr;
    while (entry != nullptr)
    {
        // Read before Release, which may free the entry.
        EventEntry* next = entry->next;
        Release(entry);
        entry = next;
    }
}
