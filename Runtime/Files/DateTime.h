#pragma once

#include <cstdint>

// An 8-byte file time stamp: bits 32 to 47 of the seconds since 1970, a word that
// is always 0, and bits 0 to 31 of the seconds. All zero means no time.
struct DateTime
{
    uint16_t m_HighSeconds = 0;
    uint16_t m_Zero = 0;
    uint32_t m_LowSeconds = 0;

    static DateTime FromSeconds(int64_t seconds)
    {
        DateTime time;
        uint64_t bits = static_cast<uint64_t>(seconds);
        time.m_HighSeconds = static_cast<uint16_t>(bits >> 32);
        time.m_LowSeconds = static_cast<uint32_t>(bits);
        return time;
    }

    int64_t ToSeconds() const { return static_cast<int64_t>((static_cast<uint64_t>(m_HighSeconds) << 32) | m_LowSeconds); }
    bool IsZero() const { return m_HighSeconds == 0 && m_Zero == 0 && m_LowSeconds == 0; }
    bool operator==(const DateTime& other) const
    {
        return m_HighSeconds == other.m_HighSeconds && m_Zero == other.m_Zero && m_LowSeconds == other.m_LowSeconds;
    }
};
static_assert(sizeof(DateTime) == 8, "DateTime is stored as 8 bytes");
