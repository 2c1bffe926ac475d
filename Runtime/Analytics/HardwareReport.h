#pragma once

#include "Runtime/Strings/EngineString.h"

class WWW;

namespace KorvaEngine::Connect
{
// The hash input's prefix: a fixed text of ours (see README). Not a secret:
// the "hash" is only a pseudonym of the device identifier.
constexpr const char* kDefaultHardwareReportSalt = "korva-hardware-report-salt01";

// A space becomes "+"; control bytes, bytes above 0x7E and the form's
// special characters become "%" and two lower-case hexadecimal digits.
EngineString UrlEscapeFormValue(const EngineString& text);

// The player settings permit statistics and the run is neither -batchmode
// nor -automated.
bool IsStatisticsReportingAllowed();

// The full report's form. Every value is escaped, so a device model or build
// version holding "&" or "=" cannot add or change a field. The cloud user id
// goes in only when given.
EngineString BuildHardwareReportForm(const EngineString& salt, const EngineString* cloudUserId);

// The short ping's form. The advertising id is sent only while tracking is
// on; otherwise the device identifier when there is one.
EngineString BuildStatisticsPingForm(const EngineString& advertisingId, bool trackingEnabled, const EngineString* cloudUserId);

// The cloud user id the reports carry: the stored preference, when the
// connect settings exist; null otherwise.
const EngineString* GetReportCloudUserId(EngineString& storage);

// Posts a form to the statistics endpoint; null when the endpoint is empty or
// the shell has no web requests.
WWW* PostStatisticsForm(const EngineString& form);

// Releases the previous ping and posts a new one when reporting is allowed;
// the new request (or null).
WWW* SendStatisticsPing(WWW* previous, const EngineString& advertisingId, bool trackingEnabled);
} // namespace KorvaEngine::Connect

// Sends the full report once per installation ("StatsDone"), at the end of
// the engine's graphics initialisation; owns its request. Main thread.
class HardwareReportSender
{
public:
    HardwareReportSender();
    ~HardwareReportSender();
    HardwareReportSender(const HardwareReportSender&) = delete;
    HardwareReportSender& operator=(const HardwareReportSender&) = delete;

    // True when the report was started now.
    bool SendHardwareReport();

    const EngineString& GetSalt() const { return m_Salt; }
    void SetSalt(const EngineString& salt) { m_Salt = salt; }
    WWW* GetRequest() const { return m_Request; }

    // Lets the sender's holder make it.
    static void InstallMaker();

private:
    static void OnGraphicsInitialized(void* userData);

    EngineString m_Salt = KorvaEngine::Connect::kDefaultHardwareReportSalt;
    WWW* m_Request = nullptr;
};
