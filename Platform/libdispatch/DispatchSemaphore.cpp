#include "Platform/libdispatch/DispatchSemaphore.h"

#include <semaphore.h>

#include <cerrno>
#include <new>

struct dispatch_semaphore_s
{
    sem_t semaphore;
};

// Plain operator new: this layer sits below the engine's allocators.
dispatch_semaphore_t dispatch_semaphore_create(long count)
{
    if (count < 0)
        return nullptr;
    dispatch_semaphore_s* result = new (std::nothrow) dispatch_semaphore_s;
    if (result == nullptr)
        return nullptr;
    if (sem_init(&result->semaphore, 0, static_cast<unsigned>(count)) != 0)
    {
        delete result;
        return nullptr;
    }
    return result;
}

long dispatch_semaphore_wait(dispatch_semaphore_t semaphore, dispatch_time_t timeout)
{
    if (timeout == DISPATCH_TIME_NOW)
        return sem_trywait(&semaphore->semaphore) == 0 ? 0 : 1;
    // A signal handler interrupting the wait is not a unit.
    while (sem_wait(&semaphore->semaphore) != 0)
    {
        if (errno != EINTR)
            return 1;
    }
    return 0;
}

long dispatch_semaphore_signal(dispatch_semaphore_t semaphore)
{
    // POSIX semaphores do not tell whether a waiter was woken.
    sem_post(&semaphore->semaphore);
    return 0;
}

void dispatch_release(dispatch_semaphore_t semaphore)
{
    if (semaphore == nullptr)
        return;
    sem_destroy(&semaphore->semaphore);
    delete semaphore;
}
