#pragma once

// Native bodies of the internal calls of System.Threading's Interlocked,
// Monitor, Mutex, NativeEventCalls, WaitHandle and Thread classes. The
// converted core library's stubs call them directly, so each signature spells
// the converted code's own types (the stubs' declarations mangle the same).
// Native wait handles travel to managed code and back as tarvic::os::Handle
// pointers in an IntPtr.

#include <cstdint>

struct TarvicArray;
struct System_Object;
struct System_String;
struct System_MulticastDelegate;
struct System_Threading_Thread;

namespace tarvic::icalls::mscorlib::System::Threading
{
// Sequentially consistent single instructions.
struct Interlocked
{
    // The previous value; the location takes the value only when it held the
    // comparand.
    static System_Object* CompareExchangeObject(System_Object** location, System_Object* value, System_Object* comparand);
    static int32_t CompareExchangeInt(int32_t* location, int32_t value, int32_t comparand);
    // The incremented value.
    static int32_t Increment(int32_t* location);
};

// Every call raises System.ArgumentNullException ("obj") for a null object.
struct Monitor
{
    static void Enter(System_Object* obj);
    static void Exit(System_Object* obj);
    // True when some thread holds the monitor, whichever it is.
    static bool TestSynchronised(System_Object* obj);
    static void Pulse(System_Object* obj);
    // False when the time-out elapsed.
    static bool Wait(System_Object* obj, int32_t millisecondsTimeout);
};

// Named mutexes and events raise System.NotSupportedException; created is
// set before that.
struct Mutex
{
    static intptr_t CreateMutex_internal(bool initiallyOwned, System_String* name, bool* created);
    // Unlocks without checking the owner.
    static bool ReleaseMutex_internal(intptr_t handle);
};

struct NativeEventCalls
{
    static intptr_t CreateEvent_internal(bool manualReset, bool initialState, System_String* name, bool* created);
    static bool SetEvent_internal(intptr_t handle);
    static bool ResetEvent_internal(intptr_t handle);
    static void CloseEvent_internal(intptr_t handle);
};

// Waits mark the calling thread wait-sleep-join while they last and can be
// interrupted; -1 milliseconds waits without limit.
struct WaitHandle
{
    static constexpr int32_t kWaitTimeout = 258;

    // A pending interruption raises System.Threading.ThreadInterruptedException
    // before anything waits. The exit-context flag is ignored.
    static bool WaitOne_internal(intptr_t handle, int32_t milliseconds, bool exitContext);
    // Polls the handles in array order every 10 ms; the index of the first that
    // is signalled, or kWaitTimeout once the rounds have passed the time-out.
    static int32_t WaitAny_internal(TarvicArray* handles, int32_t milliseconds, bool exitContext);
};

struct Thread
{
    static void InitializeThreadObject_internal(System_Threading_Thread* self);
    // The native thread, 0 when it cannot start.
    static intptr_t StartThread_internal(System_Threading_Thread* self, System_MulticastDelegate* start);
    // Frees the thread's lock and name, and the native thread record when the
    // handle is not 0.
    static void FreeThread_internal(System_Threading_Thread* self, intptr_t handle);
    static System_Threading_Thread* GetCurrentThread_internal();
    static int32_t GetDomainId_internal();
    static int32_t GetNewManagedId();
    static void SetName_internal(System_Threading_Thread* self, System_String* name);
    static void SetState_internal(System_Threading_Thread* self, int32_t state);
    static void ClrState_internal(System_Threading_Thread* self, int32_t state);

    // Per-thread culture caches: four slots each for the current culture and
    // the current UI culture.
    static System_Object* GetCachedCurrentCulture(System_Threading_Thread* self);
    static System_Object* GetCachedCurrentUICulture(System_Threading_Thread* self);
    static void SetCachedCurrentCulture(System_Threading_Thread* self, System_Object* culture);
    static void SetCachedCurrentUICulture(System_Threading_Thread* self, System_Object* culture);
    // A copy of the stored serialised culture bytes, null when none are stored.
    static TarvicArray* GetSerializedCurrentCulture(System_Threading_Thread* self);
    static TarvicArray* GetSerializedCurrentUICulture(System_Threading_Thread* self);

    static void MemoryBarrier();
    static System_Object* PassThrough_internal(System_Object* value, System_Object* ignored);
};
} // namespace tarvic::icalls::mscorlib::System::Threading
