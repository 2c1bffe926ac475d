#pragma once

#include <mutex>

#include "Platform/libSystem/CheckedMutex.h"

class JobQueue;

namespace KorvaEngine::CloudWebService
{
// A private job queue of one worker thread per service handler: the event
// queue's and the dispatcher's jobs run on it one at a time, in order.
class ICloudJobScheduler
{
public:
    using JobFunction = void (*)(void* userData);

    // False when already running.
    virtual bool Start() = 0;
    // Runs the jobs already queued, then joins the worker; false when stopped.
    virtual bool Stop() = 0;
    // The scheduler must be running.
    virtual void ScheduleJob(JobFunction function, void* userData) = 0;
    virtual ~ICloudJobScheduler() = default;
};

class CloudJobScheduler final : public ICloudJobScheduler
{
public:
    CloudJobScheduler() = default;
    ~CloudJobScheduler() override;
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    bool Start() override;
    bool Stop() override;
    void ScheduleJob(JobFunction function, void* userData) override;
    bool IsRunning() const;

private:
    // Guards the queue pointer: jobs schedule further jobs from the worker
    // while the main thread starts and stops.
    mutable CheckedMutex<std::mutex> m_Mutex;
    bool m_Running = false;
    JobQueue* m_Queue = nullptr;
};
} // namespace KorvaEngine::CloudWebService
