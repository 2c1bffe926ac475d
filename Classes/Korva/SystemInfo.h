#pragma once

#include <cstdint>

namespace SystemInfo
{
// The system language as a language value (0 "af" to 39 "vi", 40 simplified and
// 41 traditional Chinese, 42 unknown), from the user's locale environment
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, first set one), computed once and kept.
int32_t GetSystemLanguage();

// The language value of a language tag such as "de-CH" or a locale such as
// "pt_BR.UTF-8"; 42 when it names no known language.
int32_t SystemLanguageFromTag(const char* tag);

// The estimated graphics memory in MB: physical memory rounded up to a power
// of two, divided by 4.
int32_t GetGraphicsMemoryMB();
} // namespace SystemInfo
