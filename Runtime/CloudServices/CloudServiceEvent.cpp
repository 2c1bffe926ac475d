#include "Runtime/CloudServices/CloudServiceEvent.h"

#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Strings/Format.h"

namespace KorvaEngine::CloudWebService
{
void CloudServiceEvent::Transfer(JsonWriteTransfer& transfer)
{
    transfer.TransferSInt64(m_Timestamp, "ts");
}

void CloudServiceEvent::ToJson(EngineString& out, uint32_t version, const char* prefix)
{
    JsonWriteTransfer transfer(0);
    if (version != 0)
    {
        const EngineString type =
            prefix != nullptr ? Format("%s.%s.v%u", prefix, m_Name.c_str(), version) : Format("%s.v%u", m_Name.c_str(), version);
        transfer.TransferString(type, "type");
        transfer.TransferMember("msg", 0, [&](JsonNode&) { Transfer(transfer); });
    }
    else
    {
        transfer.TransferString(m_Name, "type");
        Transfer(transfer);
    }
    transfer.OutputToString(out, false);
}
} // namespace KorvaEngine::CloudWebService
