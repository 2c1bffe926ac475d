/*
 * Converts the fixed-size header between its stored bytes and the Header struct, and turns a
 * parsed header into a Layout that says where metadata and object data lie. ParseHeader copies the
 * fields without judging them; the checks are in ComputeLayout, so its positions are meaningful
 * only when it returns kHeaderOK. The remaining functions keep no state and answer questions about
 * an engine version string, a stored class ID and a reference record.
 */
#include "Runtime/Persistence/SerializedFileFormat.h"

#include <cstring>

namespace SerializedFileFormat
{
namespace
{
uint32_t LoadBigEndian32(const uint8_t* bytes)
{
    // Each byte is widened before its shift, because a bare byte is promoted to signed int and a
    // top byte of 0x80 or more would land in the sign bit. The bytes 00 00 00 11 (hex) give 17.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

void StoreBigEndian32(uint32_t value, uint8_t* bytes)
{
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}
} // namespace

void ParseHeader(const uint8_t bytes[kHeaderSize], Header& out)
{
    out.metadataSize = LoadBigEndian32(bytes + 0);
    out.fileSize = LoadBigEndian32(bytes + 4);
    out.version = LoadBigEndian32(bytes + 8);
    out.dataOffset = LoadBigEndian32(bytes + 12);
    out.endianness = bytes[16];
}

void WriteHeader(const Header& header, uint8_t bytes[kHeaderSize])
{
    // No field covers bytes 17 to 19; clearing them keeps the output the same for the same header.
    memset(bytes, 0, kHeaderSize);
    StoreBigEndian32(header.metadataSize, bytes + 0);
    StoreBigEndian32(header.fileSize, bytes + 4);
    StoreBigEndian32(header.version, bytes + 8);
    StoreBigEndian32(header.dataOffset, bytes + 12);
    bytes[16] = header.endianness;
}

HeaderResult ComputeLayout(const Header& header, uint64_t fileOffset, uint64_t available, Layout& out)
{
    // Reset before the checks, so a rejected header leaves default positions; the version is
    // filled in for every result.
    out = Layout();
    out.version = header.version;
    if (header.metadataSize == kInvalidSize || header.version == 1)
        return kHeaderInvalid;
    if (header.version > kCurrentVersion)
        return kHeaderTooNew;
    // The older layout takes one byte off this size for the endianness, which would wrap around
    // for zero.
    if (header.metadataSize == 0)
        return kHeaderInvalid;

    // The serialized file is the fileSize bytes from fileOffset; they must all be
    // there.
    if (uint64_t(header.fileSize) > available)
        return kHeaderInvalid;

    if (header.version >= kVersionMetadataAtStart)
    {
        if (header.fileSize == 0 || header.fileSize == kInvalidSize || header.dataOffset > header.fileSize)
            return kHeaderInvalid;
        // The metadata must fit between the header and the end of the file.
        if (uint64_t(kHeaderSize) + header.metadataSize > header.fileSize)
            return kHeaderInvalid;
        if (header.endianness > 1)
            return kHeaderInvalid;
        out.metadataStart = fileOffset + kHeaderSize;
        out.metadataSize = header.metadataSize;
        out.dataOffset = header.dataOffset;
        out.objectAreaEnd = header.fileSize;
        out.endianness = header.endianness;
        return kHeaderOK;
    }

    // Older files keep the metadata at their end, behind one endianness byte.
    if (header.fileSize < header.metadataSize)
        return kHeaderInvalid;
    // With fileSize 1000 and metadataSize 100 the block begins at 900: the endianness byte is at
    // fileOffset + 900, the metadata proper is the 99 bytes from fileOffset + 901, and the object
    // area ends at 900.
    const uint64_t metadataBegin = uint64_t(header.fileSize) - header.metadataSize;
    if (metadataBegin < kHeaderSize)
        return kHeaderInvalid;
    out.endiannessInMetadata = true;
    out.endiannessPosition = fileOffset + metadataBegin;
    out.metadataStart = out.endiannessPosition + 1;
    out.metadataSize = header.metadataSize - 1;
    out.dataOffset = 0;
    out.objectAreaEnd = metadataBegin;
    return kHeaderOK;
}

bool IsCompatibleEngineVersion(const char* version)
{
    // When there is a line feed, only the text after the first one counts: "abc\n2" is compatible
    // whatever "abc" is.
    const char* lineFeed = strchr(version, '\n');
    if (lineFeed != nullptr)
        return strcmp(lineFeed + 1, "2") == 0;
    return strcmp(version, kExpectedEngineVersion) == 0;
}

int32_t FixedClassID(int32_t classID)
{
    switch (classID)
    {
    case 241:
        return 240;
    case 243:
        return 273;
    case 245:
        return 272;
    case 1012:
        return 1011;
    default:
        return classID;
    }
}

bool IsDefaultResourcesFile(const GUID& guid, const char* path)
{
    const GUID builtin{{0, 0, 14, 0}};
    return guid == builtin || strcmp(path, kDefaultResourcesPath) == 0;
}
} // namespace SerializedFileFormat
