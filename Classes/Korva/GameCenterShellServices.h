#pragma once

#include "Runtime/Services/Shell.h"

// This shell's device services: the on-screen keyboard and Game Center over
// GameKit (Classes/Korva/GameCenter.h), which stays absent on Linux unless a
// local kit is opened. The host passes it to InstallEngineModules as the
// shell's device services.
ShellDeviceServices& GetGameCenterShellServices();
