#include "Platform/libdispatch/DispatchSemaphore.h"

#include <semaphore.h>

#include <cerrno>
#include <cstdlib>
#include <new>

struct dispatch_semaphore_s
{
    sem_t semaphore;
};

// The C heap, not operator new: every executable routes operator new through
// the engine's allocators, and this layer sits below them. A semaphore of a
// static object is released after the engine's clean-up, when a block of theirs
// could no longer be given back.
dispatch_semaphore_t dispatch_semaphore_create(long count)
{
    if (count < 0)
        return nullptr;
    void* memory = std::malloc(sizeof(dispatch_semaphore_s));
    if (memory == nullptr)
        return nullptr;
    dispatch_semaphore_s* result = new (memory) dispatch_semaphore_s;
    if (sem_init(&result->semaphore, 0, static_cast<unsigned>(count)) != 0)
    {
        std::free(memory);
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
    semaphore->~dispatch_semaphore_s();
    std::free(semaphore);
}
