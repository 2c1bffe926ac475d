#pragma once

// Mono.Runtime's internal call: the runtime's display name.

struct System_String;

namespace tarvic::icalls::mscorlib::Mono
{
struct Runtime
{
    // "TARVIC (" + the date this file was built + ")".
    static System_String* GetDisplayName();
};
} // namespace tarvic::icalls::mscorlib::Mono
