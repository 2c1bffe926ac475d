#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Strings/EngineString.h"

namespace SystemInfo
{
// The system language as a language value (0 "af" to 39 "vi", 40 simplified and
// 41 traditional Chinese, 42 unknown), from KorvaQuerySystemLanguage, computed
// once and kept.
int32_t GetSystemLanguage();

// The first language of the environment in tag form (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, first set one; "pt_BR.UTF-8" reads "pt-BR"); empty for
// none or the C and POSIX locales.
std::string EnvironmentLanguageTag();

// "<system name> <system version>", e.g. "Linux 9.0".
EngineString GetOperatingSystem();
EngineString GetDeviceModel();
EngineString GetMACAddress();
// The machine's architecture name, or "UNKNOWN".
EngineString GetProcessorType();
int32_t GetProcessorFrequencyMHz();
bool IsIPhone();

// The language value of a language tag such as "de-CH" or a locale such as
// "pt_BR.UTF-8"; 42 when it names no known language.
int32_t SystemLanguageFromTag(const char* tag);

// The estimated graphics memory in MB: physical memory rounded up to a power
// of two, divided by 4.
int32_t GetGraphicsMemoryMB();
} // namespace SystemInfo
