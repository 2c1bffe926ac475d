#include "Runtime/Analytics/PersistentValues.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"

namespace KorvaEngine::Connect
{
namespace
{
// Any integer of 32 bits, negative or not, keeps its bits: the writer stores
// them signed, so an unsigned read would turn bit 31 into 0.
void ReadBits32(JsonReadTransfer& transfer, uint32_t& field, const char* name)
{
    int32_t bits = static_cast<int32_t>(field);
    transfer.TransferSInt32(bits, name);
    field = static_cast<uint32_t>(bits);
}
} // namespace

void BasePersistentValues::Reset()
{
    config_etag.clear();
    app_info_hash = 0;
    app_installed = false;
}

void BasePersistentValues::Read(JsonReadTransfer& transfer)
{
    transfer.TransferString(config_etag, "config_etag");
    ReadBits32(transfer, app_info_hash, "app_info_hash");
    transfer.TransferBool(app_installed, "app_installed");
    transfer.TransferString(engine_ver, "engine_ver");
    transfer.TransferString(app_ver, "app_ver");
}

void BasePersistentValues::Write(JsonWriteTransfer& transfer)
{
    transfer.TransferString(config_etag, "config_etag");
    const int32_t hash = static_cast<int32_t>(app_info_hash);
    transfer.TransferSInt32(hash, "app_info_hash");
    transfer.TransferBool(app_installed, "app_installed");
    transfer.TransferString(engine_ver, "engine_ver");
    transfer.TransferString(app_ver, "app_ver");
}

bool BasePersistentValues::LoadFromJson(const EngineString& text)
{
    if (text.empty())
        return false;
    JsonReadTransfer transfer(text.c_str(), text.size(), 0, MemLabel::CloudService, false);
    Read(transfer);
    return true;
}

void BasePersistentValues::SaveToJson(EngineString& out)
{
    JsonWriteTransfer transfer(0);
    Write(transfer);
    transfer.OutputToString(out, false);
}

void PersistentValues::Reset()
{
    BasePersistentValues::Reset();
    custom_event_time = 0;
    custom_event_count = 0;
}

void PersistentValues::Read(JsonReadTransfer& transfer)
{
    BasePersistentValues::Read(transfer);
    transfer.TransferUInt64(custom_event_time, "custom_event_time");
    ReadBits32(transfer, custom_event_count, "custom_event_count");
}

void PersistentValues::Write(JsonWriteTransfer& transfer)
{
    BasePersistentValues::Write(transfer);
    transfer.TransferUInt64(custom_event_time, "custom_event_time");
    transfer.TransferUInt32(custom_event_count, "custom_event_count");
}
} // namespace KorvaEngine::Connect
