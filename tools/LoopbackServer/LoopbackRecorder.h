#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "tools/TestSupport/LoopbackHttpServer.h"

// What korva-loopback-server serves and records: one configuration document
// at "/<application key>.json" with its ETag (304 to a matching
// "If-None-Match"), 200 to every POST, and every request written to a folder
// as it arrives.
struct LoopbackServerSettings
{
    std::string applicationKey;
    // The document's bytes; its ETag is derived from them.
    std::string configuration;
    // Answers the configuration GET with this status instead (0: normal).
    int configurationStatus = 0;
    // Holds every configuration GET unanswered for this long.
    int configurationHoldMilliseconds = 0;
    std::string logFolder;
};

// The quoted ETag of a document: its FNV-1a 64-bit hash in hexadecimal.
std::string ConfigurationETag(const std::string& document);

// "<method> <target>", the header lines in order as "Name: value", an empty
// line, the body.
std::string FormatRecordedRequest(const LoopbackRequest& request);

class LoopbackRecorder
{
public:
    explicit LoopbackRecorder(LoopbackServerSettings settings) : m_Settings(std::move(settings)) {}

    // Writes the request as "<NNNNN>.txt" (numbered from 1 in arrival order)
    // and answers it. Any thread.
    LoopbackResponse Answer(const LoopbackRequest& request);
    // Every path of the server answered here.
    void Install(LoopbackHttpServer& server);
    bool WriteFailed() const { return m_WriteFailed.load(); }

private:
    LoopbackResponse AnswerConfiguration(const LoopbackRequest& request) const;

    LoopbackServerSettings m_Settings;
    std::mutex m_Mutex;
    int m_Count = 0;
    std::atomic<bool> m_WriteFailed{false};
};
