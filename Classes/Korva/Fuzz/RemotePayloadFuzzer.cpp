// Remote notification payloads: the bytes are what the controller receives (a
// property list). A payload that reads becomes value objects and a record;
// every record field must come from the payload or be its default.

#include <cstdint>
#include <string>

#include "Classes/Korva/Notifications.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(RemotePayloadFuzzer)(const uint8_t* data, size_t size)
{
    std::string error;
    const NSObjectRef payload = ReadRemoteNotificationPayload(std::string(reinterpret_cast<const char*>(data), size), error);
    if (payload == nullptr)
    {
        KORVA_FUZZ_CHECK(!error.empty(), "a refused payload says why");
        return 0;
    }
    const RemoteNotificationData record = ParseRemoteNotificationPayload(*payload);
    KORVA_FUZZ_CHECK(record.hasAction == 0 || record.hasAction == 1, "hasAction is a flag");
    if (record.userInfo != nullptr)
    {
        KORVA_FUZZ_CHECK(!record.userInfo->entries.empty(), "user information is made only for an entry");
        for (const auto& entry : record.userInfo->entries)
            KORVA_FUZZ_CHECK(entry.first->bytes != "aps", "aps stays out of the user information");
    }
    return 0;
}
