#pragma once

// A full check of a metadata file against itself (and, when known, against
// the counts of its program's registration records): every index in range,
// contiguous ranges, nothing referring to method 0 or attribute range 0. The
// generator runs it on what it writes; the dump tool's --check and the fuzz
// entry run it on outside bytes, which it reads only within bounds.

#include <cstddef>
#include <cstdint>
#include <string>

struct TarvicCodeRegistration;
struct TarvicMetadataRegistration;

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
    int64_t typeDefinitions = -1; // the entries of the type sizes and field offsets
    int64_t reversePInvokeWrappers = -1;
    int64_t delegateWrappers = -1;
    int64_t ccwFunctions = -1;
    // One per invoker (invokers of them), or null: the kind of method each suits.
    const uint32_t* invokerKinds = nullptr;
};

// How an invoker passes the target, and how many arguments it reads: what the
// file's method definition must agree with before its invoker index is used.
enum class InvokerTarget : uint32_t
{
    Static = 0,
    Reference = 1,
    ValueType = 2,
};

constexpr uint32_t MakeInvokerKind(InvokerTarget target, uint32_t parameterCount)
{
    return uint32_t(target) | parameterCount << 2;
}

// Empty on success, else the first problem found.
std::string VerifyMetadata(const void* data, size_t size, const MetadataRegistrationCounts& counts = {});

// The counts that bound the indices of a program's own file.
MetadataRegistrationCounts CountsOfProgram(const TarvicCodeRegistration& code, const TarvicMetadataRegistration& metadata);

// Empty when a verified file holds the image "mscorlib.dll" with every class
// of the core class table, else what is missing.
std::string FindMissingCoreLibraryPart(const void* data, size_t size);

// The start-up check of the file at path for the program of these records,
// before anything reads its tables: the header's build id against the one
// expected (the program's), the full verifier against the program's counts,
// the core library, and the build id against the contents. Empty when the
// file may be used, else the one line to print.
std::string CheckProgramMetadata(const std::string& path, const void* data, size_t size, const TarvicCodeRegistration& code,
                                 const TarvicMetadataRegistration& metadata, uint32_t expectedBuildId);

// FNV-1a over the file with bytes 4-7 read as zero: the build id the header
// and the code registration carry.
uint32_t ComputeMetadataBuildId(const void* data, size_t size);
} // namespace tarvic::vm
