#include "Runtime/Hashing/HashCString.h"

uint32_t HashCString(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    if (text != nullptr)
    {
        // Bytes are combined as signed chars widened to 32 bits, so 0x80 to 0xFF
        // enter as 0xFFFFFF80 to 0xFFFFFFFF; stored hashes depend on it.
        for (const char* p = text; *p != '\0'; ++p)
        {
            const int32_t value = static_cast<signed char>(*p);
            h = (h ^ static_cast<uint32_t>(value)) * 16777619u;
        }
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
