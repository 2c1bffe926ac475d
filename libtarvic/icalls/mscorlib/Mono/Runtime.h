#pragma once

// Mono.Runtime's internal call: the runtime's display name.

struct TarvicString;

namespace tarvic::icalls::mscorlib::Mono
{
struct Runtime
{
    // "TARVIC (" + the date this file was built + ")".
    static TarvicString* GetDisplayName();
};
} // namespace tarvic::icalls::mscorlib::Mono
