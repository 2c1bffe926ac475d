#pragma once

// The embedding entries for managed threads.

struct TarvicDomain;
struct TarvicThread;

// The managed thread of the calling OS thread, null when it is not attached.
TarvicThread* tarvic_thread_current();
// Attaches the calling OS thread to the domain; an attached thread gets its
// own thread object back.
TarvicThread* tarvic_thread_attach(TarvicDomain* domain);
// Detaches the calling OS thread, which must be the thread's own.
void tarvic_thread_detach(TarvicThread* thread);
