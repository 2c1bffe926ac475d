#pragma once

// The older stored forms of the lighting settings: QualitySettings versions 1
// to 4 and LightmapSettings with GISettings version 1, as type trees and
// bytes in their layouts, for the engine-class read fuzzer's converting read
// of an older layout and its seeds.

#include <cstdint>
#include <vector>

class TypeTree;

// Version 1 to 4.
void MakeQualitySettingsOlderTree(int32_t version, TypeTree& tree);
std::vector<uint8_t> WriteQualitySettingsOlder(int32_t version);
// Version 3, with GISettings version 1 ("m_DynamicEnv") and a mapping with terrain records.
void MakeLightmapSettingsOlderTree(TypeTree& tree);
std::vector<uint8_t> WriteLightmapSettingsOlder(bool dynamicEnvironment);
