#pragma once

// System.GC's finalization call.

struct System_Object;

namespace tarvic::icalls::mscorlib::System
{
struct GC
{
    // Withdraws the collector's finalization of the object.
    static void SuppressFinalize(System_Object* obj);
};
} // namespace tarvic::icalls::mscorlib::System
