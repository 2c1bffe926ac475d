#pragma once

// The connect data's module: the VR device interface registers at run-time
// initialisation and the cloud holders with the init/clean-up registry.
void RegisterAnalyticsModule();
void RemoveAnalyticsModule();
