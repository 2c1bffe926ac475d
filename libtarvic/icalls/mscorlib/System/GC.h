#pragma once

// System.GC's finalization call.

struct TarvicObject;

namespace tarvic::icalls::mscorlib::System
{
struct GC
{
    // Withdraws the collector's finalization of the object.
    static void SuppressFinalize(TarvicObject* obj);
};
} // namespace tarvic::icalls::mscorlib::System
