#include "Runtime/Analytics/AnalyticsModule.h"

#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/ConnectService.h"
#include "Runtime/Analytics/HardwareReport.h"
#include "Runtime/Analytics/VRDeviceInterface.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
void RegisterVRDeviceInterfaceAtStartup(void*)
{
    RegisterKorvaVRDeviceInterface();
}

// The plug-in interface is in the registry from run-time initialisation on
// (the registry itself is made at order -1).
InitCleanupRegistration s_VRDeviceInterfaceRegistration(&RegisterVRDeviceInterfaceAtStartup, nullptr, 0);

// The service and the report sender are made at the registry's
// initialisation: their makers are in place before it.
bool InstallCloudMakers()
{
    KorvaConnectClient::InstallMaker();
    KorvaConnectService::InstallMaker();
    HardwareReportSender::InstallMaker();
    return true;
}
[[maybe_unused]] const bool s_CloudMakersInstalled = InstallCloudMakers();
} // namespace

// What the module registers does so at static initialisation; the engine
// module list's call ties this object file into every engine program.
void RegisterAnalyticsModule()
{
}
void RemoveAnalyticsModule()
{
}
