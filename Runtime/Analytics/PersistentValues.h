#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

class JsonReadTransfer;
class JsonWriteTransfer;

namespace KorvaEngine::Connect
{
// What the connect client keeps across runs: the configuration's ETag, the
// versions and device hash last reported and whether the installation was.
// Saved as one line of compact JSON.
class BasePersistentValues
{
public:
    BasePersistentValues() = default;
    virtual ~BasePersistentValues() = default;

    // The ETag, hash and install flag; the versions stay.
    virtual void Reset();
    // Absent keys leave their fields as they are.
    virtual void Read(JsonReadTransfer& transfer);
    virtual void Write(JsonWriteTransfer& transfer);

    // False for an empty text (nothing changes); otherwise reads it (a text
    // that does not parse reads as an empty document) and answers true.
    bool LoadFromJson(const EngineString& text);
    void SaveToJson(EngineString& out);

    EngineString config_etag;
    EngineString engine_ver;
    EngineString app_ver;
    uint32_t app_info_hash = 0;
    bool app_installed = false;
};

// Adds the window of the custom-event rate limit.
class PersistentValues final : public BasePersistentValues
{
public:
    void Reset() override;
    void Read(JsonReadTransfer& transfer) override;
    void Write(JsonWriteTransfer& transfer) override;

    uint64_t custom_event_time = 0;
    uint32_t custom_event_count = 0;
};
} // namespace KorvaEngine::Connect
