#pragma once

// What the class model needs of managed threads: the managed thread object's
// fields the runtime reads, the current thread, and the registration of
// thread-static blocks.

#include <cstdint>

#include "libtarvic/include/vm/ObjectHeader.h"

struct TarvicAppContext;

// An instance of System.Threading.Thread.
struct TarvicThread
{
    TarvicObject obj;
    void* nativeThread;
    int32_t state;
    intptr_t osThreadId;
    int32_t managedId;
    void* synchronisationLock;
    uint8_t apartmentState;
    char16_t* name;
    int32_t nameLength;
    void** threadStaticData;
    int32_t stackSize;
    TarvicObject* startArgument;
    uint8_t interruptionRequested;
    uint8_t threadPoolThread;
    TarvicArray* cachedCultureInfo;
    TarvicArray* serializedCultureInfo;
    int32_t serializedCultureInfoLength;
    TarvicArray* serializedUiCultureInfo;
    int32_t serializedUiCultureInfoLength;
    TarvicAppContext* currentAppContext;
};

namespace tarvic::vm
{
class Thread
{
public:
    // The managed thread of the calling OS thread, null when not attached.
    static TarvicThread* Current();
    // Reserves a thread-static block of the size; its index in every thread's
    // table. At most kMaxThreadStaticSlots blocks: past that, -1 and an error.
    static int32_t RegisterThreadStatic(int32_t size);
    // Size of the block at an index, 0 for one not registered.
    static int32_t GetThreadStaticSize(int32_t index);

    static constexpr int32_t kMaxThreadStaticSlots = 2048;
};
} // namespace tarvic::vm
