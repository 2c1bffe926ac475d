#pragma once

#include <cstdint>

namespace vorbelt
{
struct WellKnownValueName
{
    uint32_t m_ID; // the CRC-32 of the name
    const char* m_Name;
};

constexpr uint32_t kWellKnownValueNameCount = 103;

// Built once on first use behind a thread-safe one-time initialisation.
const WellKnownValueName* GetWellKnownValueNameTable();
// The index is trusted: 0 to 102.
uint32_t GetWellKnownValueID(uint32_t index);
} // namespace vorbelt
