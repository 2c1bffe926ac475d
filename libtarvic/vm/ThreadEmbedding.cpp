#include "libtarvic/include/tarvic-api.h"

#include "libtarvic/include/vm/Thread.h"

TarvicThread* tarvic_thread_current()
{
    return tarvic::vm::Thread::Current();
}

TarvicThread* tarvic_thread_attach(TarvicDomain* domain)
{
    return tarvic::vm::Thread::Attach(domain);
}

void tarvic_thread_detach(TarvicThread* thread)
{
    tarvic::vm::Thread::Detach(thread);
}
