#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// What the engine answers about the platform it runs on: its identity, the system
// language, the application's standard folders, and the path comparison that the
// settings code uses. Any thread, except where noted.

// The code of this player platform: 8.
int32_t GetRuntimePlatform();
// "iPhonePlayer".
const char* GetRuntimePlatformName();
// The operating-system family code: 0.
int32_t GetOperatingSystemFamilyCode();

// The sensor capabilities that the hardware statistics report sets unconditionally.
bool SupportsAccelerometer();
bool SupportsVibration();

// The two-letter code of a system-language value (0 "af" to 39 "vi"); "" for any
// other value. Never null.
const char* GetSystemLanguageCode(int32_t systemLanguage);

// The relative folder name "Shared".
const char* GetSharedFolderName();

// Where the application shell keeps the application's documents and caches
// folders ("" for none). The shell installs its answers at start-up, before
// anything asks (InstallApplicationFolders, Classes/Korva/ShellServices.h);
// until then, and for a null query, the folder is "". Main thread.
using ApplicationFolderQuery = EngineString (*)();
void SetApplicationFolderQueries(ApplicationFolderQuery documents, ApplicationFolderQuery caches);

// The application's documents folder, created with its missing parents when it is
// not there; "" when the platform gives none. One that cannot be made is logged as
// an error with the system's reason and still returned. Needs the file system (it
// is created at start-up, before anything asks).
EngineString GetPersistentDataPath();
// The application's caches folder, made the same way; "" when it cannot be made.
EngineString GetTemporaryCachePath();

// Whether the path starts with the prefix, ASCII A-Z compared without case, and the
// match ends a path component: the path ends there or continues with "/", or the
// prefix itself ends with "/". An empty (or null) prefix matches every path.
bool PathStartsWithIgnoreCase(const char* path, const char* prefix);
