#pragma once

// A full check of a metadata file against itself (and, when known, against
// the counts of its program's registration records): every index in range,
// contiguous ranges, nothing referring to method 0 or attribute range 0. The
// generator runs it on what it writes; the dump tool's --check and the fuzz
// entry run it on outside bytes, which it reads only within bounds.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvic::vm
{
struct MetadataRegistrationCounts
{
    int64_t types = -1; // -1: not known
    int64_t methodPointers = -1;
    int64_t invokers = -1;
    int64_t methodSpecs = -1;
    int64_t usageSlots = -1;
    int64_t customAttributeGenerators = -1;
    int64_t unresolvedCalls = -1;
};

// Empty on success, else the first problem found.
std::string VerifyMetadata(const void* data, size_t size, const MetadataRegistrationCounts& counts = {});

// FNV-1a over the file with bytes 4-7 read as zero: the build id the header
// and the code registration carry.
uint32_t ComputeMetadataBuildId(const void* data, size_t size);
} // namespace tarvic::vm
