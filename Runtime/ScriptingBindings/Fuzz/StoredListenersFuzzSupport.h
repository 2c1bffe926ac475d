#pragma once

// What the stored-listeners entry and its seed writer share: the managed
// runtime started once on the EngineScripts program with the printing
// analytics, and the stream read of a Fixtures.Events.StoredListeners (an
// IntEvent and a tracked-parameter list) followed by the event's invocation
// and a tracker's send of the list.

#include <cstddef>
#include <cstdint>

void StartStoredListenersFuzzing();
void StopStoredListenersFuzzing();

// Reads the bytes into a new StoredListeners, invokes its event with 3 and
// sends its list through a tracker; managed exceptions are caught.
void RunStoredListenersFuzzInput(const uint8_t* bytes, size_t size);
