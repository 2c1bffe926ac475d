/*
 * Parses through the os locale layer and accepts the text only if parsing stops exactly at its
 * terminator, so trailing characters yield false.
 */
#include "icalls/mscorlib/System/Double.h"

#include "os/Locale.h"

namespace tarvic::icalls::mscorlib::System
{
bool Double::ParseImpl(const char* text, double* value)
{
    if (text == nullptr || *text == '\0')
    {
        *value = 0.0;
        return false;
    }
    char* end = nullptr;
    *value = os::Locale::ParseDouble(text, &end);
    return end != nullptr && *end == '\0';
}
} // namespace tarvic::icalls::mscorlib::System
