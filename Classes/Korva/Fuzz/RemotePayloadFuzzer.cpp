// Remote notification payloads: the bytes are what the controller receives (a
// property list). A payload that reads becomes value objects and a record;
// every record field must come from the payload or be its default. The
// record's user information then becomes a managed table, which may refuse
// it with "Invalid key/value type." and nothing else.

#include <cstdint>
#include <cstring>
#include <string>

#include "Classes/Korva/Fuzz/RemotePayloadFuzzSupport.h"
#include "Classes/Korva/Notifications.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/vm/Exception.h"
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
    StartRemotePayloadManagedRuntime();
    try
    {
        KORVA_FUZZ_CHECK(RemoteNotificationGetUserInfo(record) != nullptr, "the user information is a table");
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        ScriptingStringPtr message = nullptr;
        std::memcpy(&message, reinterpret_cast<const char*>(raised.exception) + tarvic::vm::kExceptionMessageOffset, sizeof(message));
        KORVA_FUZZ_CHECK(message != nullptr && ScriptingStringToEngineString(message) == "Invalid key/value type.",
                         "only unsupported keys or values are refused");
    }
    return 0;
}

KORVA_FUZZ_CLEANUP(RemotePayloadFuzzer)()
{
    StopRemotePayloadManagedRuntime();
}
