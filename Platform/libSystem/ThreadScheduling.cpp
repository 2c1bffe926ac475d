#include "Platform/libSystem/ThreadScheduling.h"

#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>

bool GetSystemThreadScheduling(pthread_t thread, SystemThreadScheduling& scheduling)
{
    scheduling = SystemThreadScheduling{};
    sched_param parameters{};
    int policy = 0;
    if (pthread_getschedparam(thread, &policy, &parameters) != 0)
        return false;
    scheduling.policy = policy;
    scheduling.priority = parameters.sched_priority;
    scheduling.minimum = sched_get_priority_min(policy);
    scheduling.maximum = sched_get_priority_max(policy);
    return true;
}

bool SetSystemThreadPriority(pthread_t thread, int policy, int priority)
{
    sched_param parameters{};
    parameters.sched_priority = priority;
    return pthread_setschedparam(thread, policy, &parameters) == 0;
}

bool SetCurrentSystemThreadName(const char* name)
{
    // Looked up by name so that a C library without the call still runs the
    // thread, unnamed. The Linux form takes the thread and refuses names longer
    // than the system keeps, hence the cut copy.
    using SetNameFunction = int (*)(pthread_t, const char*);
    static const SetNameFunction s_SetName = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (s_SetName == nullptr || name == nullptr)
        return false;
    char cut[kSystemThreadNameMaxLength + 1];
    strncpy(cut, name, kSystemThreadNameMaxLength);
    cut[kSystemThreadNameMaxLength] = '\0';
    return s_SetName(pthread_self(), cut) == 0;
}

int GetSystemProcessorCount()
{
    static const int s_Count = []
    {
        // The processors this process may run on: an affinity mask or a
        // container may keep them below the online count.
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online < 1 ? 1 : static_cast<int>(online);
    }();
    return s_Count;
}
