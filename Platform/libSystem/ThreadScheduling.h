#pragma once

#include <pthread.h>

#include <cstddef>

// Scheduling priorities, system thread names and the processor count: the small
// surface of the system's thread calls that the engine's Thread uses.

struct SystemThreadScheduling
{
    int policy;
    int priority;
    // The policy's priority range.
    int minimum;
    int maximum;
};

// Reads a thread's policy, priority and the policy's range; false when the
// system refuses (the output is then zeroed).
bool GetSystemThreadScheduling(pthread_t thread, SystemThreadScheduling& scheduling);
// Writes a new priority under the same policy; false when the system refuses.
bool SetSystemThreadPriority(pthread_t thread, int policy, int priority);

// The system keeps at most this many characters of a thread's name.
constexpr size_t kSystemThreadNameMaxLength = 15;

// Names the calling thread, cutting the name to kSystemThreadNameMaxLength
// characters. The naming call is looked up at run time; false when the system
// has none or refuses, and the thread then runs unnamed.
bool SetCurrentSystemThreadName(const char* name);

// The number of processors the process may run on (its affinity mask, or the
// online processors when the mask cannot be read), asked once and cached; at
// least 1.
int GetSystemProcessorCount();
