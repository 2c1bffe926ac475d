#pragma once

// AudioSource's stored forms before version 4, as type trees and bytes in
// their layouts: version 1 (the legacy rolloff: minimum and maximum volume and
// a rolloff factor of 1) and version 2 (MaxDistance 10 and two-key rolloff and
// reverb-mix curves whose key times are in world units, 0 and 10). For the
// engine-class read fuzzer's older layouts, its seeds and the source tests.

#include <cstdint>
#include <vector>

class TypeTree;

void MakeAudioSourceOlderTree(int32_t version, TypeTree& tree);
std::vector<uint8_t> WriteAudioSourceOlder(int32_t version);
