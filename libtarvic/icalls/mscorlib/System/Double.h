#pragma once

namespace tarvic::icalls::mscorlib::System
{
struct Double
{
    // Parses UTF-8 text with the runtime's locale; true only when the whole
    // text was consumed. Empty text gives 0 and false.
    static bool ParseImpl(const char* text, double* value);
};
} // namespace tarvic::icalls::mscorlib::System
