#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

class JsonWriteTransfer;

namespace KorvaEngine::CloudWebService
{
// The base of every cloud event: a name, the queue flags (bit 0 archive now,
// bit 1 save now) and "ts" in milliseconds, which the sender stamps just
// before serializing. Turned into one line of compact JSON by ToJson.
class CloudServiceEvent
{
public:
    CloudServiceEvent(const char* name, uint32_t flags) : m_Name(name), m_Flags(flags) {}
    virtual ~CloudServiceEvent() = default;
    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    // Writes the event's members into the current JSON object; the base
    // writes "ts".
    virtual void Transfer(JsonWriteTransfer& transfer);

    // Version 0: {"type":name, members...}; otherwise {"type":"prefix.name.vN"
    // (or "name.vN" without a prefix), "msg":{members...}}.
    void ToJson(EngineString& out, uint32_t version, const char* prefix);

    const EngineString& GetName() const { return m_Name; }
    uint32_t GetFlags() const { return m_Flags; }
    int64_t GetTimestamp() const { return m_Timestamp; }
    void SetTimestamp(int64_t milliseconds) { m_Timestamp = milliseconds; }

private:
    EngineString m_Name;
    uint32_t m_Flags;
    int64_t m_Timestamp = 0;
};
} // namespace KorvaEngine::CloudWebService
