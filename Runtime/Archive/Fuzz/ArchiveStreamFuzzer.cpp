// The stream converter's fuzz entry. The first four bytes are the pattern: bit 0 of
// the first runs the converter on its worker, the other three seed the sizes of the
// pieces the rest is fed in. The rest is converted twice, once wanting LZ4 blocks and
// once one stored block, so both copying and recompressing see every input. An
// output the converter reports as finished must open; a copy must be the input's
// first bytes (its blocks are not decoded, so they may be corrupt), and every node
// of a recompressed archive that lies in its data must read back whole.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Fuzz/ArchiveStreamFuzzer.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// Inputs may claim a data stream of any length; beyond this one it is not worth writing.
constexpr uint64_t kMaxStreamLength = uint64_t(8) << 20;
constexpr uint32_t kChunk = 131072;

const std::string& OutputPath()
{
    static const std::string path = MakeFuzzFolder("archivestream") + "/__data";
    return path;
}

class Listener final : public IArchiveStorageConverterListener
{
public:
    explicit Listener(int type) : m_Type(type) {}
    bool HeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override
    {
        if (reader.GetDataStreamLength() > kMaxStreamLength)
            return false;
        return converter.StartConversion(OutputPath().c_str(), m_Type, kChunk);
    }
    bool DirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override { return converter.GetDirectory() != nullptr; }

private:
    int m_Type;
};

void CheckOutput(const uint8_t* input, size_t size, bool copied)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    KORVA_FUZZ_CHECK(reader->Initialize(OutputPath().c_str(), 0) == 0, "a finished output opens");
    std::vector<uint8_t> buffer(65536);
    if (copied)
    {
        std::vector<uint8_t> output;
        KORVA_FUZZ_CHECK(ReadWholeFile(OutputPath(), output), "the copy can be read");
        KORVA_FUZZ_CHECK(output.size() <= size && std::equal(output.begin(), output.end(), input), "a copy is the input's first bytes");
    }
    for (const ArchiveNode& node : copied ? ArchiveNodeList() : reader->GetNodes())
    {
        // The source's nodes are kept as they were, also those that leave its data.
        if (node.m_Offset > reader->GetDataStreamLength() || node.m_Size > reader->GetDataStreamLength() - node.m_Offset)
            continue;
        for (uint64_t at = 0; at < node.m_Size;)
        {
            const uint64_t wanted = std::min<uint64_t>(node.m_Size - at, buffer.size());
            uint64_t got = 0;
            KORVA_FUZZ_CHECK(reader->Read(node.m_Offset + at, wanted, buffer.data(), &got) && got == wanted, "every node reads whole");
            at += got;
        }
    }
    reader->ReleaseFile();
    reader->Release();
}

void Convert(const uint8_t* data, size_t size, bool threaded, uint32_t seed, int type)
{
    Listener listener(type);
    ArchiveStorageConverter converter(&listener, threaded);
    uint32_t state = seed;
    bool failed = false;
    for (size_t at = 0; at < size && !failed;)
    {
        state = state * 1664525u + 1013904223u;
        const size_t piece = std::min(size - at, size_t(1 + (state >> 8) % 8192));
        failed = converter.FeedData(data + at, piece) < 0;
        at += piece;
    }
    if (!failed && converter.Finish(nullptr))
        CheckOutput(data, size, !converter.IsRecompressing());
}
} // namespace

KORVA_FUZZ_ENTRY(ArchiveStreamFuzzer)(const uint8_t* data, size_t size)
{
    if (size < kArchiveStreamPatternSize)
        return 0;
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    SilenceEngineConsole();
    const bool threaded = (data[0] & 1) != 0;
    const uint32_t seed = uint32_t(data[1]) | (uint32_t(data[2]) << 8) | (uint32_t(data[3]) << 16);
    for (const int type : {kCompressionLz4, kCompressionNone})
        Convert(data + kArchiveStreamPatternSize, size - kArchiveStreamPatternSize, threaded, seed, type);
    RestoreEngineConsole();
    return 0;
}
