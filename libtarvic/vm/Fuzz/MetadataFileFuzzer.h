#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz entry of the metadata file reader: checks the bytes as the loader
// and the verifier do (as given, and again with their build id made to match so
// that the structural checks run), and when they pass walks every record
// through the record accessors.
int MetadataFileFuzzerEntry(const uint8_t* data, size_t size);
