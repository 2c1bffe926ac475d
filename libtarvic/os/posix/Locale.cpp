/*
 * Holds one process-wide locale, made by Initialize and freed by Uninitialize under a mutex, and
 * parses numbers by its rules. GetLocale works apart from it and only reports a name.
 */
#include "os/Locale.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <mutex>

#include "os/Environment.h"

namespace tarvic::os
{
namespace
{
std::mutex s_LocaleMutex;
locale_t s_Locale = static_cast<locale_t>(0);

// The "C" rules for parses before Initialize (or when the environment names
// a locale the system does not have).
locale_t CLocale()
{
    static const locale_t s_C = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_C;
}
} // namespace

void Locale::Initialize()
{
    std::lock_guard<std::mutex> lock(s_LocaleMutex);
    // A repeated call keeps the first locale. If creation fails the value stays zero, so a later
    // call tries again.
    if (s_Locale == static_cast<locale_t>(0))
        s_Locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
}

void Locale::Uninitialize()
{
    std::lock_guard<std::mutex> lock(s_LocaleMutex);
    if (s_Locale != static_cast<locale_t>(0))
        freelocale(s_Locale);
    s_Locale = static_cast<locale_t>(0);
}

std::string Locale::GetLocale()
{
    std::string name = Environment::GetEnvironmentVariable("LC_ALL");
    if (name.empty())
        name = Environment::GetEnvironmentVariable("LANG");
    if (name.empty())
    {
        // A null argument only queries the current locale and changes nothing.
        const char* current = setlocale(LC_ALL, nullptr);
        name = current != nullptr ? current : "";
    }
    if (name == "C" || name.find(' ') != std::string::npos || name.find('/') != std::string::npos)
        return std::string();
    return name;
}

double Locale::ParseDouble(const char* text, char** end)
{
    locale_t locale;
    {
        // The lock covers the copy alone, so parses do not wait for one another.
        std::lock_guard<std::mutex> lock(s_LocaleMutex);
        locale = s_Locale;
    }
    if (locale == static_cast<locale_t>(0))
        locale = CLocale();
    // The locale sets the decimal separator: under the "C" rules "1,5" gives 1 and end points at
    // the comma.
    return strtod_l(text, end, locale);
}
} // namespace tarvic::os
