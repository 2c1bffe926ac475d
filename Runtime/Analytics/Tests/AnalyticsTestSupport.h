/*
 * Replaces the process-wide shell, clock and web transport with objects that a test controls
 * through public fields. Each of them installs itself in its constructor and sets the service to
 * null in its destructor, without restoring an earlier one, so only one of a kind should live at a
 * time. The code under test reaches them through the usual services, and the test sets the facts
 * beforehand and reads the records afterwards. One transport only records requests and returns
 * none, while the other also returns a request that is already finished, built from a script. That
 * transport and the clock allow for use from a second thread; the shell and the recording
 * transport have no locks.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/WebRequest/WWW.h"

namespace AnalyticsTestSupport
{
// The fixed facts of a test device, installed for the fixture's life.
class TestShell final : public ApplicationShellServices
{
public:
    TestShell() { SetApplicationShellServices(this); }
    ~TestShell() override { SetApplicationShellServices(nullptr); }
    // A copy's destructor would clear the service while the original still lives, so copying is
    // ruled out here and in the other installed types.
    TestShell(const TestShell&) = delete;
    TestShell& operator=(const TestShell&) = delete;

    // The getters read their fields at each call, so a test can change a fact at any time and the
    // next call returns it.
    EngineString GetOperatingSystem() override { return operatingSystem; }
    EngineString GetProcessorType() override { return processorType; }
    EngineString GetDeviceModel() override { return deviceModel; }
    EngineString GetVendorIdentifier() override { return vendorIdentifier; }
    EngineString GetSystemLanguageName() override { return language; }
    int32_t GetProcessorCount() override { return processorCount; }
    int32_t GetPhysicalMemoryMB() override { return memoryMB; }
    bool IsGyroscopeAvailable() override { return gyroscope; }
    bool IsCompassAvailable() override { return compass; }
    bool IsMultiTouchEnabled() override { return multiTouch; }
    bool IsTouchPressureAvailable() override { return pressure; }
    EngineString GetBundleIdentifier() override { return bundleIdentifier; }
    EngineString GetBundleVersion() override { return bundleVersion; }
    int32_t GetInstallMode() override { return installMode; }
    EngineString GetInstallStore() override { return installStore; }
    bool SetPlayerPrefsString(const EngineString& key, const EngineString& value) override
    {
        stringPrefs[key] = value;
        return true;
    }
    EngineString GetPlayerPrefsString(const EngineString& key, const EngineString& defaultValue) override
    {
        // The lookup uses find because operator[] would add an empty entry for a missing key, and
        // tests inspect this map directly.
        const auto found = stringPrefs.find(key);
        return found != stringPrefs.end() ? found->second : defaultValue;
    }
    bool RequestAdvertisingIdentifier(EngineString& identifier, bool& trackingEnabled) override
    {
        // A plain int is enough for requests from one thread; a test with several threads needs a
        // shell with an atomic count.
        ++advertisingRequests;
        identifier = advertisingId;
        trackingEnabled = tracking;
        // The request succeeds even when the identifier is empty: a device without one is an
        // answer, not a failure.
        return true;
    }

    EngineString operatingSystem = "Linux 9.0";
    EngineString processorType = "x86_64";
    EngineString deviceModel = "iPhone9,1";
    EngineString vendorIdentifier = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
    EngineString language = "English";
    int32_t processorCount = 4;
    int32_t memoryMB = 2048;
    bool gyroscope = true;
    bool compass = false;
    bool multiTouch = true;
    bool pressure = false;
    EngineString bundleIdentifier = "com.example.game";
    EngineString bundleVersion = "1.2";
    int32_t installMode = 2;
    EngineString installStore = "test-store";
    EngineString advertisingId;
    bool tracking = false;
    int advertisingRequests = 0;
    std::map<EngineString, EngineString> stringPrefs;
};

// Wall and monotonic clocks the test moves, in their fine units.
class TestClock final : public KorvaEngine::CloudWebService::ICloudClock
{
public:
    TestClock() { KorvaEngine::CloudWebService::SetCloudClock(this); }
    ~TestClock() override { KorvaEngine::CloudWebService::SetCloudClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // The division drops the rest, so 1700000000999 ms is still second 1700000000, and a test must
    // move the clock over a full second to see a change.
    uint32_t WallSeconds() override { return static_cast<uint32_t>(wallMs / 1000); }
    // The starting value of 123456789 ns is less than one second, so this begins at 0.
    uint32_t MonotonicSeconds() override { return static_cast<uint32_t>(monotonicNs / 1000000000u); }
    uint64_t WallMilliseconds() override { return wallMs; }
    uint64_t MonotonicNanoseconds() override { return monotonicNs; }

    // Both values are atomic because a worker thread may read the clock while the test moves it.
    std::atomic<uint64_t> wallMs{1700000000000};
    std::atomic<uint64_t> monotonicNs{123456789};
};

// The texts and headers are copies, so a record stays valid after the caller has released its
// buffers.
struct PostedRequest
{
    std::string url;
    std::string body;
    WWWRestHeaderMap headers;
};

// Records every request; makes none.
class RecordingTransport final : public WebTransportServices
{
public:
    RecordingTransport() { SetWebTransportServices(this); }
    ~RecordingTransport() override { SetWebTransportServices(nullptr); }
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    WWW* CreateWebRequest(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool, uint64_t,
                          uint64_t, uint32_t) override
    {
        // The body comes as a pointer and a length, so it is copied by length; it may hold zero
        // bytes and need not end in one.
        posted.push_back({url, std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength)), headers});
        // The caller gets no request object, so nothing is ever answered through this transport.
        return nullptr;
    }

    std::vector<PostedRequest> posted;
};
// A request answered at once with a status, header text and body.
class AnsweredRequest final : public WWW
{
public:
    AnsweredRequest(std::string url, int64_t status, std::string headerText, std::string body)
        : WWW(false, 0, 0, 0), m_Url(std::move(url)), m_Status(status), m_HeaderText(std::move(headerText)), m_Body(std::move(body))
    {
        // A status of 0 stands for a failed connection: the request counts as done but carries an
        // error, which the caller must check apart from the status.
        if (status == 0)
            SetError("Cannot connect to destination host");
    }
    // The request is complete from construction, so code that polls it moves on at its first look.
    bool IsDownloadDone() override { return true; }
    int64_t GetStatusCode() override { return m_Status; }
    uint64_t GetExpectedLength() override { return m_Body.size(); }
    // The pointer leads into the request's own body and is valid only as long as the request
    // lives.
    const uint8_t* GetData() override { return reinterpret_cast<const uint8_t*>(m_Body.data()); }
    const uint8_t* GetPartialData() override { return GetData(); }
    uint64_t GetSize() override { return m_Body.size(); }
    uint64_t GetPartialSize() override { return m_Body.size(); }
    double GetETA() override { return 0.0; }
    // The body does not change after construction, so there is nothing to lock, cancel or wait
    // for.
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_Url.c_str(); }
    EngineString GetResponseHeaders() override { return m_HeaderText.c_str(); }
    bool IsDataComplete() override { return true; }
    void BlockUntilDone() override {}
    bool CanBlockUntilDone() override { return true; }

private:
    std::string m_Url;
    int64_t m_Status;
    std::string m_HeaderText;
    std::string m_Body;
};

// Records every request and answers it at once with the next scripted
// answer (the last repeats); a status of 0 is a connection failure. Requests
// may come from the cloud worker while a test scripts the answers.
class AnsweringTransport final : public WebTransportServices
{
public:
    // The defaults describe an empty 200 answer, which is also what each request gets when no
    // script was set.
    struct Answer
    {
        int64_t status = 200;
        std::string headerText;
        std::string body;
    };

    AnsweringTransport() { SetWebTransportServices(this); }
    ~AnsweringTransport() override { SetWebTransportServices(nullptr); }
    AnsweringTransport(const AnsweringTransport&) = delete;
    AnsweringTransport& operator=(const AnsweringTransport&) = delete;

    WWW* CreateWebRequest(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool, uint64_t,
                          uint64_t, uint32_t) override
    {
        // One lock covers both the record and the choice of answer, so two requests at once cannot
        // take the same step of the script or mix up its order.
        const std::lock_guard<std::mutex> lock(m_Mutex);
        posted.push_back({url, std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength)), headers});
        // With two scripted answers the requests get numbers 0, 1, 1 and so on. The test for an
        // empty list must come first, since size() - 1 would wrap around there.
        const Answer answer = answers.empty() ? Answer{} : answers[std::min(next++, answers.size() - 1)];
        // The transport keeps no pointer to the new request, so it is the caller's from here on.
        return new AnsweredRequest(url, answer.status, answer.headerText, answer.body);
    }
    // The answers from the next request on, the first of them next.
    void Script(std::vector<Answer> scripted)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        answers = std::move(scripted);
        // Only the position in the script starts again. The recorded requests stay, so counts from
        // RequestsTo cover the whole life of the transport.
        next = 0;
    }
    // The matches are returned as copies, so the test can read them while the worker posts more.
    std::vector<PostedRequest> RequestsTo(const std::string& ending) const
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<PostedRequest> found;
        // The length is compared before the subtraction, because a URL shorter than the ending
        // would make the unsigned difference wrap.
        for (const PostedRequest& request : posted)
            if (request.url.size() >= ending.size() && request.url.compare(request.url.size() - ending.size(), ending.size(), ending) == 0)
                found.push_back(request);
        return found;
    }

    // Direct access to these fields takes no lock; while the worker may be running, Script and
    // RequestsTo are the way to reach them.
    std::vector<PostedRequest> posted;
    std::vector<Answer> answers;
    size_t next = 0;

private:
    // It is mutable so that the const RequestsTo can lock it.
    mutable std::mutex m_Mutex;
};
} // namespace AnalyticsTestSupport
