/*
 * Forwards the C interface's monitor enter and exit calls straight to Monitor.
 */
#include "libtarvic/include/tarvic-api.h"

#include "libtarvic/include/vm/Monitor.h"

void tarvic_monitor_enter(TarvicObject* object)
{
    tarvic::vm::Monitor::Enter(object);
}

void tarvic_monitor_exit(TarvicObject* object)
{
    tarvic::vm::Monitor::Exit(object);
}
