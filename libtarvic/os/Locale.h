#pragma once

#include <string>

namespace tarvic::os
{
// The runtime's own locale object, made from the environment at runtime start;
// number parsing goes through it, never through the process's global locale.
class Locale
{
public:
    static void Initialize();
    static void Uninitialize();
    // "LC_ALL", else "LANG", else the process's current locale name; empty when
    // there is none, when it is "C", or when it holds a space or a "/".
    static std::string GetLocale();
    // strtod under the kept locale object (the "C" rules before Initialize).
    static double ParseDouble(const char* text, char** end);
};
} // namespace tarvic::os
