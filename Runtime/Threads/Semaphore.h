#pragma once

struct dispatch_semaphore_s;

// A counting semaphore over one system dispatch semaphore, count 0 at creation.
// Safe to signal and wait from any thread.
class Semaphore
{
public:
    Semaphore();
    // Releases the system semaphore; nothing may wait on it any more.
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Waits without time-out.
    void WaitForSignal();
    // Takes a signal when one is there; false at once otherwise.
    bool TryWaitForSignal();
    // Releases the system semaphore and makes a fresh one with count 0.
    void Reset();

private:
    dispatch_semaphore_s* m_Semaphore;
};
