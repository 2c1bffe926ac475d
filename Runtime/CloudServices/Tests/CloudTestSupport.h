/*
 * Replaces time, threading and the network with parts that a test drives by hand. The clock
 * installs itself as the global cloud clock while it lives, the scheduler runs a job before
 * ScheduleJob returns, and the client stores each post until Complete reports its outcome to the
 * downloader. Together they let a test step through a dispatch without waiting or real requests.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/RestClient.h"

namespace CloudTestSupport
{
using namespace KorvaEngine::CloudWebService;

// Clocks the test moves.
class TestCloudClock final : public ICloudClock
{
public:
    // The destructor installs null and not an earlier clock, so two of these should not overlap.
    TestCloudClock() { SetCloudClock(this); }
    ~TestCloudClock() override { SetCloudClock(nullptr); }
    uint32_t WallSeconds() override { return wall.load(); }
    uint32_t MonotonicSeconds() override { return monotonic.load(); }
    void Advance(uint32_t seconds)
    {
        wall += seconds;
        monotonic += seconds;
    }

    // Atomic, so another thread may read the time while the test moves it.
    std::atomic<uint32_t> wall{1700000000};
    std::atomic<uint32_t> monotonic{1000};
};

// Runs each job at once on the calling thread, so rows step deterministically.
class InlineScheduler final : public ICloudJobScheduler
{
public:
    bool Start() override { return true; }
    bool Stop() override { return true; }
    void ScheduleJob(JobFunction function, void* userData) override { function(userData); }
};

// A REST client that records each post and completes it when the test says.
class ScriptedRestClient final : public RestClient<WWWRestHeaderMap>
{
public:
    struct RecordedPost
    {
        std::string url;
        WWWRestHeaderMap headers;
        std::string body;
    };

    void Reset() override
    {
        m_Status = 0;
        if (m_Downloader != nullptr)
            m_Downloader->Reset();
    }
    bool Get() override { return false; }
    bool Post() override
    {
        // Clears the previous answer before the new request is recorded.
        Reset();
        posts.push_back({std::string(m_Url.c_str()), m_RequestHeaders, std::string(m_Body, m_BodyLength)});
        inFlight = true;
        return true;
    }
    bool IsDone() override { return !inFlight; }
    void Cancel() override {}
    uint32_t GetStatusCode() override { return m_Status; }
    const WWWRestHeaderMap& GetResponseHeaders() override { return m_ResponseHeaders; }

    // Ends the request in flight with the status.
    void Complete(uint32_t status)
    {
        // Cleared before the callback, since its handler may post the next request at once and set
        // the flag again.
        inFlight = false;
        m_Status = status;
        // Success is 200 to 204; every other status, 0 included, goes to the failure handler.
        if (status >= 200 && status <= 204)
            m_Downloader->OnSuccess();
        else
            m_Downloader->OnFailure();
    }
    std::string Header(size_t post, const char* name) const
    {
        const auto found = posts.at(post).headers.find(name);
        // A header that was not sent thus reads differently from one sent empty.
        return found != posts.at(post).headers.end() ? found->second : "<none>";
    }

    std::vector<RecordedPost> posts;
    bool inFlight = false;

private:
    uint32_t m_Status = 0;
};
} // namespace CloudTestSupport
