#pragma once

#include <semaphore.h>

// A counting semaphore, count 0 at creation.
class Semaphore
{
public:
    Semaphore() { sem_init(&m_Semaphore, 0, 0); }
    ~Semaphore() { sem_destroy(&m_Semaphore); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal() { sem_post(&m_Semaphore); }
    // Waits without time-out.
    void WaitForSignal()
    {
        while (sem_wait(&m_Semaphore) != 0) {}
    }
    // Replaces the semaphore by a fresh one with count 0.
    void Reset()
    {
        sem_destroy(&m_Semaphore);
        sem_init(&m_Semaphore, 0, 0);
    }

private:
    sem_t m_Semaphore;
};
