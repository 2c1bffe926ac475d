#pragma once

// Text forms of a metadata file, read through the record accessors. The file
// must have passed VerifyMetadata: the accessors trust its indices.

#include <string>

namespace tarvic::vm
{
class MetadataFile;
}

namespace tvmeta
{
// Record counts of every table, the assemblies with their images, and the
// types of every image but the core library's.
std::string Summary(const tarvic::vm::MetadataFile& file);

// Every type with its fields, methods, parameters, properties, events,
// interfaces and virtual table.
std::string FullListing(const tarvic::vm::MetadataFile& file);
} // namespace tvmeta
