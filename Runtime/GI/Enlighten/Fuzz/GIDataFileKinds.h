#pragma once

#include <cstdint>

// The GI data file kinds the fuzz entry reads, by the kind byte in front of
// each input (taken modulo the count).
struct GIDataFileKind
{
    const char* extension;
    bool probeSet;
};

inline constexpr GIDataFileKind kGIDataFileKinds[] = {
    {"iws.neo", false}, {"vis", false}, {"caw", false},    {"rsc.neo", false},
    {"rgb", false},     {"ecm", false}, {"rpc.neo", true}, {"pos", true},
};
inline constexpr uint8_t kGIDataFileKindCount = sizeof(kGIDataFileKinds) / sizeof(kGIDataFileKinds[0]);
