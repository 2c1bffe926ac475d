#pragma once

// The metadata cache: the converted code's registration records meet the
// metadata file here. This header holds the calls that converted code makes.

#include <cstdint>

struct TarvicCodeRegistration;
struct TarvicMetadataRegistration;
struct TarvicCodeGenOptions;

namespace tarvic::vm
{
class MetadataCache
{
public:
    // Called once by the converted code's registration function at start-up.
    static void Register(const TarvicCodeRegistration* codeRegistration, const TarvicMetadataRegistration* metadataRegistration,
                         const TarvicCodeGenOptions* options);

    // Fills the usage slots of one usage list; converted code calls it once per
    // method before the method's first run.
    static void InitializeMethodMetadata(uint32_t usageListIndex);
};
} // namespace tarvic::vm
