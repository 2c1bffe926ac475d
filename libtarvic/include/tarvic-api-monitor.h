#pragma once

// The embedding entries for object monitors.

struct TarvicObject;

// Enters the object's monitor, waiting without limit.
void tarvic_monitor_enter(TarvicObject* object);
// Leaves it; raises System.Threading.SynchronizationLockException when the
// calling thread does not hold it.
void tarvic_monitor_exit(TarvicObject* object);
