// The stream read of stored listeners fed hostile bytes: a
// Fixtures.Events.StoredListeners (an IntEvent's persistent calls and a
// tracked-parameter list) read from the input, then the event invoked and the
// list sent through a tracker (StoredListenersFuzzSupport.h).

#include <cstdint>

#include "Runtime/ScriptingBindings/Fuzz/StoredListenersFuzzSupport.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(StoredListenersFuzzer)(const uint8_t* data, size_t size)
{
    RunStoredListenersFuzzInput(data, size);
    return 0;
}

KORVA_FUZZ_CLEANUP(StoredListenersFuzzer)()
{
    StopStoredListenersFuzzing();
}
