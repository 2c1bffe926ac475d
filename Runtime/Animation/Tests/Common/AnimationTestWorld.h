#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Animator.h"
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
// The director's work of a frame for Animators that each play one graph: each
// time advanced by the step, each graph prepared, one output entry each.
template <class PlayableType>
void AdvanceAnimators(const std::vector<Animator*>& animators, const std::vector<PlayableType*>& playables, double step, uint32_t updateId,
                      DirectorBindingList& entries)
{
    entries.clear();
    for (size_t i = 0; i < animators.size(); ++i)
    {
        FrameData& frame = animators[i]->GetPlayRecord()->m_FrameData;
        frame.m_LastTime = frame.m_Time;
        frame.m_Time += step;
        frame.m_UpdateId = updateId;
        playables[i]->PrepareFrame(frame, nullptr);
        entries.push_back({animators[i]->GetPlayRecord(), animators[i], 0, playables[i], 0});
    }
}
} // namespace animation_test
