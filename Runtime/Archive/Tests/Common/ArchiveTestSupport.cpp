/*
 * Builds archives in memory for the tests, byte by byte or through the real writer, and opens
 * readers over them. The hand-made builders put together header, tables and data with the
 * big-endian Put helpers, and can record false numbers so that a test gets a precisely broken
 * archive. The generators of text, noise and mixed data depend only on their arguments, so sizes
 * and contents repeat from run to run. Compression and file helpers report failure through empty
 * bytes or false, and asserting is left to the tests.
 */
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <lz4.h>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Archive/Internal/ArchiveMemoryFile.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/ArchiveTool/ToolCompressors.h"

ArchiveFileSystemScope::ArchiveFileSystemScope()
{
    CreateFileSystem();
}

ArchiveFileSystemScope::~ArchiveFileSystemScope()
{
    DestroyFileSystem();
}

// A file that cannot be opened and an empty file both give empty bytes, so a caller that must tell
// them apart has to check in another way.
Bytes ReadWholeFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return bytes;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a failed write, and the result of closing counts too, since
    // buffered bytes may reach the disk only then.
    return fclose(file) == 0 && ok;
}

namespace
{
// A xorshift step. A state of zero would stay zero for good, so callers must start from something
// else.
uint32_t Next(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutU32(Bytes& out, uint32_t v)
{
    // Highest byte first: 0x01020304 is stored as 01 02 03 04. The 16-bit and 64-bit helpers keep
    // the same order.
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutU64(Bytes& out, uint64_t v)
{
    PutU32(out, uint32_t(v >> 32));
    PutU32(out, uint32_t(v));
}

void PutString(Bytes& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Bytes LegacyStream(const std::vector<LegacyFile>& files)
{
    // Directory first, then the files; offsets count from the stream's start.
    size_t directorySize = 4;
    // Each entry takes the path, its terminator and two 32-bit numbers. A single file "a" gives 4
    // + 1 + 1 + 8 = 14, which is then the offset of its data.
    for (const LegacyFile& file : files)
        directorySize += file.path.size() + 1 + 8;
    Bytes stream;
    PutU32(stream, uint32_t(files.size()));
    uint32_t offset = uint32_t(directorySize);
    for (const LegacyFile& file : files)
    {
        PutString(stream, file.path);
        PutU32(stream, offset);
        PutU32(stream, uint32_t(file.data.size()));
        offset += uint32_t(file.data.size());
    }
    // The data must follow in the order of the directory, because the offsets above were summed up
    // in that order.
    for (const LegacyFile& file : files)
        Append(stream, file.data);
    return stream;
}

Bytes LegacyHeader(const char* signature, uint32_t version, uint32_t headerSize, uint32_t pairLimit, bool withPair, uint32_t stored,
                   uint32_t uncompressed, uint32_t total)
{
    Bytes out;
    PutString(out, signature);
    PutU32(out, version);
    PutString(out, "5.x.x");
    PutString(out, "5.5.1p1");
    // The fields depend on the version: 20 more bytes here from 4 on, the total from 2 on and a
    // last number from 3 on. The order of these writes is the format itself.
    if (version >= 4)
    {
        out.insert(out.end(), 16, 0);
        PutU32(out, 0);
    }
    PutU32(out, 0);
    PutU32(out, headerSize);
    PutU32(out, pairLimit);
    PutU32(out, withPair ? 1 : 0);
    if (withPair)
    {
        PutU32(out, stored);
        PutU32(out, uncompressed);
    }
    if (version >= 2)
        PutU32(out, total);
    if (version >= 3)
        PutU32(out, 0);
    return out;
}

// The header records its own size, so the size is needed before the real header can be built. A
// trial header with zeros gives it, since numbers have a fixed width: KorvaRaw in version 3 with a
// pair takes 59 bytes.
size_t LegacyHeaderSize(const char* signature, uint32_t version, bool withPair)
{
    return LegacyHeader(signature, version, 0, 0, withPair, 0, 0, 0).size();
}
} // namespace

Bytes MakeTextBytes(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"archive ", "block ", "node ", "korva ", "stream ", "window\n", "cache ", "data "};
    Bytes out;
    out.reserve(size);
    // The added 1 keeps seed 0 from producing the zero state that Next cannot leave.
    uint32_t state = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        const char* word = kWords[Next(state) % 8];
        // The size is checked at each character, so the last word may be cut and the result has
        // exactly the length asked for.
        for (const char* c = word; *c != '\0' && out.size() < size; ++c)
            out.push_back(uint8_t(*c));
    }
    return out;
}

Bytes MakeNoiseBytes(size_t size, uint32_t seed)
{
    Bytes out(size);
    uint32_t state = seed * 2246822519u + 7;
    for (uint8_t& b : out)
        b = uint8_t(Next(state) >> 11);
    return out;
}

// The overrides change only the numbers that are written, never the bytes behind them. That is how
// a test gets a table or header that contradicts its own data.
Bytes KorvaFSBuilder::Build() const
{
    Bytes section;
    section.insert(section.end(), 16, 0);
    // A negative override means that none is set, so zero can still be forced as a count.
    PutU32(section, blockCountOverride >= 0 ? uint32_t(blockCountOverride) : uint32_t(blocks.size()));
    for (const TestBlock& block : blocks)
    {
        PutU32(section, block.uncompressedSize);
        // Here the unset mark is ~0u, which leaves 0xFFFFFFFF as the one stored size that cannot
        // be forced.
        PutU32(section, block.recordedStoredSize != ~0u ? block.recordedStoredSize : uint32_t(block.stored.size()));
        PutU16(section, block.flags);
    }
    if (withDirectory)
    {
        PutU32(section, uint32_t(nodes.size()));
        for (const TestNode& node : nodes)
        {
            PutU64(section, node.offset);
            PutU64(section, node.size);
            PutU32(section, node.flags);
            PutString(section, node.path);
        }
    }
    // Only LZ4 is applied to the section. Another compression value still lands in the header
    // flags, with the section left plain.
    Bytes storedSection = blocksInfoCompression == kCompressionLz4 ? CompressLz4(section) : section;
    Bytes data;
    for (const TestBlock& block : blocks)
        Append(data, block.stored);

    // The compression sits in the low bits below the two layout bits: a directory, the end layout
    // and compression 0 give 0xC0.
    const uint32_t flags = (withDirectory ? 0x40u : 0u) | (blocksInfoAtEnd ? 0x80u : 0u) | uint32_t(blocksInfoCompression);
    // The sum of the fields below: 8 + 4 + 6 + 8 for the signature, version and two strings, then
    // 8 + 4 + 4 + 4. It must change together with them.
    const uint64_t headerSize = 46;
    const uint64_t total = headerSize + storedSection.size() + data.size();
    Bytes out;
    PutString(out, "KorvaFS");
    PutU32(out, version);
    PutString(out, "5.x.x");
    PutString(out, "5.5.1p1");
    PutU64(out, totalSizeOverride >= 0 ? uint64_t(totalSizeOverride) : total);
    PutU32(out, blocksInfoStoredSizeOverride >= 0 ? uint32_t(blocksInfoStoredSizeOverride) : uint32_t(storedSection.size()));
    PutU32(out, blocksInfoSizeOverride >= 0 ? uint32_t(blocksInfoSizeOverride) : uint32_t(section.size()));
    PutU32(out, flags);
    if (blocksInfoAtEnd)
    {
        Append(out, data);
        Append(out, storedSection);
    }
    else
    {
        Append(out, storedSection);
        Append(out, data);
    }
    return out;
}

Bytes CompressLz4(const Bytes& data)
{
    Bytes out(size_t(LZ4_compressBound(int(data.size()))));
    const int produced = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                              int(data.size()), int(out.size()));
    // LZ4 returns 0 on failure, which becomes an empty result here. Otherwise the buffer shrinks
    // from the worst-case bound to what was produced.
    out.resize(produced > 0 ? size_t(produced) : 0);
    return out;
}

Bytes CompressLzma(const Bytes& data)
{
    ICompressor* compressor = CreateToolCompressor(kCompressionLzma, MemLabel::File);
    Bytes out(compressor->GetMaxCompressedSize(data.size()));
    // Goes in as the room in the buffer and comes back as the compressed length. After a failure
    // it is set to zero, so the caller gets empty bytes.
    size_t produced = out.size();
    if (!compressor->Compress(data.data(), data.size(), out.data(), &produced, 5))
        produced = 0;
    // Reached on success and failure alike, with the same memory label that the compressor was
    // created with.
    DestroyCompressor(compressor, MemLabel::File);
    out.resize(produced);
    return out;
}

Bytes BuildKorvaRaw(const std::vector<LegacyFile>& files, uint32_t version, uint32_t pairLimit, bool withPair, int64_t declaredStream)
{
    const Bytes stream = LegacyStream(files);
    const uint32_t headerSize = uint32_t(LegacyHeaderSize("KorvaRaw", version, withPair));
    // A declared length of zero or more replaces the real one in the header only, so the header
    // can promise more or less than the stream that follows.
    const uint32_t declared = declaredStream >= 0 ? uint32_t(declaredStream) : uint32_t(stream.size());
    // Nothing is compressed in this format, so the stored and uncompressed sizes are the same
    // number.
    Bytes out = LegacyHeader("KorvaRaw", version, headerSize, pairLimit, withPair, declared, declared, headerSize + declared);
    Append(out, stream);
    return out;
}

Bytes BuildKorvaWeb(const std::vector<LegacyFile>& files)
{
    const Bytes stream = LegacyStream(files);
    const Bytes lzma = CompressLzma(stream);
    // 5 property bytes, 8 bytes that are no LZMA data, then the LZMA stream.
    Bytes stored(lzma.begin(), lzma.begin() + 5);
    // Writes the low four bytes of the stream size twice, lowest first: 300 becomes 2C 01 00 00 2C
    // 01 00 00.
    for (int i = 0; i < 8; ++i)
        stored.push_back(uint8_t(stream.size() >> (8 * (i % 4))));
    stored.insert(stored.end(), lzma.begin() + 5, lzma.end());
    const uint32_t headerSize = uint32_t(LegacyHeaderSize("KorvaWeb", 3, true));
    Bytes out = LegacyHeader("KorvaWeb", 3, headerSize, 1, true, uint32_t(stored.size()), uint32_t(stream.size()),
                             uint32_t(headerSize + stored.size()));
    Append(out, stored);
    return out;
}

Bytes BuildKorvaArchive(const std::vector<LegacyFile>& files, uint32_t version, uint32_t blockCount)
{
    // Signature, info offset H; at H the info; at H + T the table; then the data.
    Bytes data;
    for (const LegacyFile& file : files)
        Append(data, file.data);
    Bytes out;
    PutString(out, "KorvaArchive");
    // The info starts right behind this 8-byte field: 13 bytes of signature and 8 make 21.
    const uint64_t infoOffset = out.size() + 8;
    PutU64(out, infoOffset);
    PutU32(out, version);
    PutString(out, "5.x.x");
    PutString(out, "5.5.1p1");
    out.insert(out.end(), 16, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    // Counted from the info and not from the file's start, with 4 added for the field itself: 63 +
    // 4 - 21 = 46.
    const uint32_t tableOffset = uint32_t(out.size() + 4 - infoOffset);
    PutU32(out, tableOffset);
    Bytes table;
    // The data offset stands at the head of the table, so the table's size has to be known before
    // it is written and must match the writes below. For one file "a" it is 60 + 22 = 82, which
    // puts the data at 67 + 82 = 149.
    size_t tableSize = 4 + 4 + 4 + 2 * 8 + 2 * 16;
    for (const LegacyFile& file : files)
        tableSize += 21 + file.path.size();
    const uint32_t dataOffset = uint32_t(out.size() + tableSize);
    PutU32(table, dataOffset);
    PutU32(table, uint32_t(files.size()));
    // Node offsets count from the start of the data, not of the file.
    uint64_t offset = 0;
    for (const LegacyFile& file : files)
    {
        PutU64(table, offset);
        PutU64(table, file.data.size());
        PutU32(table, 4);
        PutString(table, file.path);
        offset += file.data.size();
    }
    // Only this number follows blockCount. The 48 bytes after it are the same for any value, so
    // another count makes the table disagree with itself.
    PutU32(table, blockCount);
    PutU64(table, 0);
    PutU64(table, data.size());
    PutU64(table, 0);
    PutU32(table, 0);
    PutU32(table, 0);
    PutU64(table, data.size());
    PutU32(table, 0);
    PutU32(table, 0);
    Append(out, table);
    Append(out, data);
    return out;
}

// The caller owns the reader whatever the result is, and must call Release on it, after
// ReleaseFile if the result was 0. Only a pointer and a length are passed on, so bytes should
// outlive the reader.
ArchiveStorageReader* OpenReaderOverBytes(const Bytes& bytes, int& result)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    result = reader->Open(MakeArchiveMemoryEntry(bytes.data(), bytes.size()), 0);
    return reader;
}

bool ReadStream(ArchiveStorageReader& reader, Bytes& out)
{
    out.assign(size_t(reader.GetDataStreamLength()), 0);
    // Read fails at a position equal to the stream length, even for no bytes, so an empty stream
    // is answered here.
    if (out.empty())
        return true;
    uint64_t got = 0;
    // The count is compared as well, because Read also succeeds when it delivers fewer bytes than
    // asked.
    return reader.Read(0, out.size(), out.data(), &got) && got == out.size();
}

Bytes WriteArchiveWithWriter(bool streamed, int type, uint64_t chunk, const std::vector<std::pair<std::string, Bytes>>& nodes)
{
    char path[] = "/tmp/korva-archive-seed-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return {};
    // mkstemp is used only to reserve a unique name. The writer opens the file by path itself.
    close(descriptor);
    ArchiveStorageWriter writer;
    writer.SetCompressorFactory(&CreateToolCompressor);
    bool ok = writer.Begin(path) && writer.BeginBlock(streamed, type, 5, chunk);
    uint64_t offset = 0;
    for (const auto& [name, bytes] : nodes)
    {
        // Once a step has failed, the && keeps the later writer calls from running, though the
        // loop goes on. The name "folder" alone selects node flag 1.
        ok = ok && writer.AddData(bytes.data(), bytes.size()) &&
             writer.AddNode(name.c_str(), name == "folder" ? 1 : 4, offset, bytes.size());
        offset += bytes.size();
    }
    ok = ok && writer.Finish(nullptr);
    // The file must be read before it is unlinked. The unlink runs after a failure too, so no
    // temporary file stays behind.
    Bytes out = ok ? ReadWholeFile(path) : Bytes();
    unlink(path);
    return out;
}

Bytes MakeMixedBytes(size_t size)
{
    Bytes out;
    out.reserve(size);
    for (uint32_t piece = 0; out.size() < size; ++piece)
    {
        // Pieces 7, 15 and so on are noise that hardly compresses, between stretches of text that
        // compress well. The piece number is also the seed, so the pieces differ.
        const Bytes part = piece % 8 == 7 ? MakeNoiseBytes(65536, piece) : MakeTextBytes(65536, piece);
        // The last piece is cut to fit: 600000 bytes take nine whole pieces and 10176 bytes of the
        // tenth.
        out.insert(out.end(), part.begin(), part.begin() + long(std::min(part.size(), size - out.size())));
    }
    return out;
}

bool WriteOneNodeArchive(const std::string& path, const Bytes& stream, bool streamed, int type, uint64_t chunk)
{
    ArchiveStorageWriter writer;
    writer.SetCompressorFactory(&CreateToolCompressor);
    // A streamed block gets chunk 0 whatever the caller passed. The chain stops at the first
    // failing step, and the file stays at path for the caller to remove.
    return writer.Begin(path.c_str()) && writer.BeginBlock(streamed, type, 1, streamed ? 0 : chunk) &&
           writer.AddData(stream.data(), stream.size()) && writer.AddNode("data", kArchiveNodeFlagSerializedFile, 0, stream.size()) &&
           writer.Finish(nullptr);
}
