#pragma once

#include <cstdint>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Jobs/JobSystem.h"

namespace animation_test
{
// A job queue of the given worker count and a director manager for one test;
// what the process had before comes back afterwards.
class JobsAndDirector
{
public:
    explicit JobsAndDirector(int32_t workers)
    {
        m_HadJobSystem = GetJobQueue() != nullptr;
        DestroyJobSystem();
        CreateJobQueue("Korva Job System", "Worker Thread", workers);
        m_OwnsDirector = GetDirectorManagerPtr() == nullptr;
        if (m_OwnsDirector)
            CreateDirectorManager(nullptr);
    }
    ~JobsAndDirector()
    {
        if (m_OwnsDirector)
        {
            GetDirectorManager().RunPhase(2);
            DestroyDirectorManager(nullptr);
        }
        DestroyJobSystem();
        if (m_HadJobSystem)
            CreateJobSystem();
    }
    JobsAndDirector(const JobsAndDirector&) = delete;
    JobsAndDirector& operator=(const JobsAndDirector&) = delete;

private:
    bool m_HadJobSystem = false;
    bool m_OwnsDirector = false;
};
} // namespace animation_test
