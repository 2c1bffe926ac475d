#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Strings/EngineString.h"

struct BundleInfoRecord;

// What the device and its system answer the engine. Every "kept" answer is
// computed on its first successful query and held for the life of the process;
// copied texts are owned by the cache and never freed. Main thread, except the
// processor count, which the job system may ask from its start.

// The hardware model ("hw.machine"): --device-model when given, else the
// machine's architecture name (generation 0, DPI 0).
const char* KorvaQueryDeviceModel();
// The generation value of the model table; 0 (unknown) is not kept.
int32_t KorvaQueryDeviceGeneration();
int32_t DeviceGenerationFromModel(const char* model);
bool KorvaQueryIsIPadPro();
// The DPI of the generation; 0 for an unknown one (and kept).
float KorvaQueryScreenDPI();
float ScreenDPIFromGeneration(int32_t generation);
int32_t KorvaQueryProcessorCount();
const char* KorvaQuerySystemName();
const char* KorvaQuerySystemVersion();
// The first entry of the user default "AppleLanguages" when the preferences
// hold it, else the environment's first language ("pt_BR.UTF-8" reads
// "pt-BR"); null when there is none. Kept once found.
const char* KorvaQuerySystemLanguage();
const char* KorvaQueryVendorIdentifier();
// The engine's device identifier: the vendor identifier.
const char* KorvaQueryMACAddress();
// No advertising framework here: null and false.
const char* KorvaQueryAdvertisingId();
bool KorvaQueryAdTrackingEnabled();
bool KorvaIsIPhone();
bool KorvaIsIdleTimerEnabled();
void KorvaSetIdleTimerEnabled(bool enabled);

// The system font families for fallbacks, null-terminated; the first four are
// reordered on the first call by the language ("ko", "zh").
const char* const* KorvaGetLocaleFontRecord();
// The list the language gives, for tests; not kept.
void LocaleFontRecordFor(const char* language, const char* out[7]);

// Sets (the one byte 1) or removes the backup-exclusion attribute; false when
// the attribute call failed. Nothing is logged.
bool KorvaSetExcludedFromBackup(const char* path, bool exclude);
// The file system's attribute words: with bit 1 or 8 in A, and bit 8 in A or
// bit 1 or 8 in M, the path's exclusion follows M; otherwise nothing happens
// and the answer is true.
bool SetExcludedFromBackup(const char* path, uint32_t firstWord, uint32_t secondWord);
// The MD5 digest of the data into 16 bytes; true, except for data of 4 GiB
// or more, which the platform's digest cannot take (zeros, false).
bool KorvaComputeMD5(const void* data, size_t length, unsigned char digest[16]);

// How the application was installed, from the bundle's
// "embedded.mobileprovision": 0 none or unreadable, 1 no devices listed, 2
// devices and "get-task-allow", 3 devices without it, 4 "ProvisionsAllDevices".
// Computed once per process.
int32_t GetInstallMode(BundleInfoRecord& record);
// The mode of a profile's bytes (the signed envelope around an XML property
// list); 0 when no property list is found in it.
int32_t InstallModeFromProfile(const void* bytes, size_t size);

// Seconds on the shell's clock since the first call (which answers 0).
double GetTimeSinceStartup();
// A to Z become a to z; every other byte stays.
void ToLowerInPlace(EngineString& text);

// The advertising identifier request: the identifier text (empty here) and
// the tracking flag (false here); true.
struct AdvertisingIdentifierRequest
{
    EngineString identifier;
    bool trackingEnabled = false;
};
bool RequestAdvertisingIdentifier(AdvertisingIdentifierRequest& request);
