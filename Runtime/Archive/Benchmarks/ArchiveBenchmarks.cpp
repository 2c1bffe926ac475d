// The archive reader and writer against the codecs they wrap, on the same bytes in
// the same run: sequential 64 KiB and 1 MiB reads of an LZ4 archive against
// LZ4's safe decompression of its blocks in memory, against pread of each
// block's stored bytes from the same file followed by LZ4's safe decompression,
// and against the same with each 64 KiB read copied out or each 1 MiB read's
// blocks decoded in place,
// reads of a streamed LZMA block against one-call LZMA decoding, and the writer
// against LZ4's default compression.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <lz4.h>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/Files/FileSystem.h"

extern "C"
{
#include "LzmaDec.h"
}

namespace
{
constexpr size_t kLz4StreamSize = size_t(64) << 20;
constexpr size_t kLzmaStreamSize = size_t(16) << 20;
constexpr uint64_t kChunk = 131072;
constexpr uint64_t kReadSize = 65536;

std::string TempPath(const char* name)
{
    return std::string("/tmp/korva-archive-bench-") + std::to_string(getpid()) + "-" + name;
}

struct Fixture
{
    Fixture()
    {
        lz4Stream = MakeMixedBytes(kLz4StreamSize);
        lz4Path = TempPath("lz4.korva");
        WriteOneNodeArchive(lz4Path, lz4Stream, false, kCompressionLz4, kChunk);
        lzmaStream = MakeMixedBytes(kLzmaStreamSize);
        lzmaPath = TempPath("lzma.korva");
        WriteOneNodeArchive(lzmaPath, lzmaStream, true, kCompressionLzma, kChunk);
    }
    ~Fixture()
    {
        std::remove(lz4Path.c_str());
        std::remove(lzmaPath.c_str());
    }
    Bytes lz4Stream, lzmaStream;
    std::string lz4Path, lzmaPath;
};

Fixture* s_Fixture = nullptr;

// The stored bytes of every block, as the reader's tables place them.
std::vector<std::pair<Bytes, uint32_t>> StoredBlocks(const std::string& path)
{
    std::vector<std::pair<Bytes, uint32_t>> blocks;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(path.c_str(), 0) != 0)
        return blocks;
    const Bytes file = ReadWholeFile(path);
    uint64_t at = reader->GetHeader().DataOffset();
    for (const ArchiveBlockInfo& block : reader->GetBlocksInfo().m_Blocks)
    {
        blocks.emplace_back(Bytes(file.begin() + long(at), file.begin() + long(at + block.m_CompressedSize)), block.m_UncompressedSize);
        at += block.m_CompressedSize;
    }
    reader->ReleaseFile();
    reader->Release();
    return blocks;
}

// Where each block's stored bytes sit in the file, with their stored and
// decoded sizes; empty when the archive cannot be opened.
using BlockPlaces = std::vector<std::pair<uint64_t, std::pair<uint32_t, uint32_t>>>;
BlockPlaces PlacesOfBlocks(const std::string& path)
{
    BlockPlaces blocks;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(path.c_str(), 0) != 0)
        return blocks;
    uint64_t at = reader->GetHeader().DataOffset();
    for (const ArchiveBlockInfo& block : reader->GetBlocksInfo().m_Blocks)
    {
        blocks.push_back({at, {block.m_CompressedSize, block.m_UncompressedSize}});
        at += block.m_CompressedSize;
    }
    reader->ReleaseFile();
    reader->Release();
    return blocks;
}

// The archive opened for the pread peers; -1, with the benchmark skipped, when
// it or its block list cannot be read.
int OpenLz4Archive(benchmark::State& state, const BlockPlaces& blocks)
{
    const int file = blocks.empty() ? -1 : ::open(s_Fixture->lz4Path.c_str(), O_RDONLY);
    if (file < 0)
        state.SkipWithError("cannot open the archive");
    return file;
}

// One block's stored bytes read with pread and, when compressed, decoded into
// to (stored bytes go there directly); false when the read fell short.
bool ReadBlock(int file, uint64_t offset, uint32_t stored, uint32_t size, Bytes& input, uint8_t* to)
{
    if (::pread(file, stored == size ? to : input.data(), stored, off_t(offset)) != ssize_t(stored))
        return false;
    if (stored != size)
        LZ4_decompress_safe(reinterpret_cast<const char*>(input.data()), reinterpret_cast<char*>(to), int(stored), int(size));
    return true;
}

void ReadSequentially(benchmark::State& state, const std::string& path, uint64_t readSize = kReadSize)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(path.c_str(), 0) != 0)
    {
        state.SkipWithError("cannot open the archive");
        return;
    }
    Bytes buffer(readSize);
    const uint64_t length = reader->GetDataStreamLength();
    for (auto _ : state)
    {
        for (uint64_t at = 0; at < length; at += readSize)
        {
            uint64_t read = 0;
            if (!reader->Read(at, readSize, buffer.data(), &read))
                state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
    reader->ReleaseFile();
    reader->Release();
}

void BM_ReaderLz4Sequential(benchmark::State& state)
{
    ReadSequentially(state, s_Fixture->lz4Path);
}
BENCHMARK(BM_ReaderLz4Sequential)->Unit(benchmark::kMillisecond);

// Reads that cover whole blocks: each decodes straight into the buffer.
void BM_ReaderLz4Sequential1M(benchmark::State& state)
{
    ReadSequentially(state, s_Fixture->lz4Path, uint64_t(1) << 20);
}
BENCHMARK(BM_ReaderLz4Sequential1M)->Unit(benchmark::kMillisecond);

// The symmetric peer: the stored bytes of each block read from the file with
// pread, then decoded.
void BM_PreadLz4DecompressSafe(benchmark::State& state)
{
    const BlockPlaces blocks = PlacesOfBlocks(s_Fixture->lz4Path);
    const int file = OpenLz4Archive(state, blocks);
    if (file < 0)
        return;
    Bytes input(kChunk * 2);
    Bytes buffer(kChunk);
    for (auto _ : state)
    {
        for (const auto& [offset, sizes] : blocks)
        {
            const auto [stored, size] = sizes;
            if (!ReadBlock(file, offset, stored, size, input, buffer.data()))
                state.SkipWithError("pread failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLz4StreamSize));
}
BENCHMARK(BM_PreadLz4DecompressSafe)->Unit(benchmark::kMillisecond);

// The symmetric peer of the 64 KiB reads: the same stored bytes read with
// pread and decoded a block at a time, each 64 KiB read then copied out of the
// decoded block into the caller's buffer, as any reader of reads smaller than a
// block must do.
void BM_PreadLz4DecompressSafe64K(benchmark::State& state)
{
    const BlockPlaces blocks = PlacesOfBlocks(s_Fixture->lz4Path);
    const int file = OpenLz4Archive(state, blocks);
    if (file < 0)
        return;
    Bytes input(kChunk * 2);
    Bytes decoded(kChunk);
    Bytes buffer(kReadSize);
    for (auto _ : state)
    {
        for (const auto& [offset, sizes] : blocks)
        {
            const auto [stored, size] = sizes;
            if (!ReadBlock(file, offset, stored, size, input, decoded.data()))
                state.SkipWithError("pread failed");
            for (uint32_t read = 0; read < size; read += uint32_t(kReadSize))
            {
                memcpy(buffer.data(), decoded.data() + read, std::min<size_t>(kReadSize, size - read));
                benchmark::DoNotOptimize(buffer.data());
            }
        }
    }
    ::close(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLz4StreamSize));
}
BENCHMARK(BM_PreadLz4DecompressSafe64K)->Unit(benchmark::kMillisecond);

// The symmetric peer of the 1 MiB reads: each block decoded straight into its
// place in a 1 MiB buffer, so both sides write the same span of memory.
void BM_PreadLz4DecompressSafe1M(benchmark::State& state)
{
    const BlockPlaces blocks = PlacesOfBlocks(s_Fixture->lz4Path);
    const int file = OpenLz4Archive(state, blocks);
    if (file < 0)
        return;
    constexpr uint64_t kBigRead = uint64_t(1) << 20;
    Bytes input(kChunk * 2);
    Bytes buffer(kBigRead);
    for (auto _ : state)
    {
        uint64_t place = 0;
        for (const auto& [offset, sizes] : blocks)
        {
            const auto [stored, size] = sizes;
            if (!ReadBlock(file, offset, stored, size, input, buffer.data() + place))
                state.SkipWithError("pread failed");
            place = (place + size) % kBigRead;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLz4StreamSize));
}
BENCHMARK(BM_PreadLz4DecompressSafe1M)->Unit(benchmark::kMillisecond);

void BM_RawLz4DecompressSafe(benchmark::State& state)
{
    const auto blocks = StoredBlocks(s_Fixture->lz4Path);
    Bytes buffer(kChunk);
    for (auto _ : state)
    {
        for (const auto& [stored, size] : blocks)
        {
            if (stored.size() == size)
                memcpy(buffer.data(), stored.data(), size);
            else
                LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data()), reinterpret_cast<char*>(buffer.data()),
                                    int(stored.size()), int(size));
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLz4StreamSize));
}
BENCHMARK(BM_RawLz4DecompressSafe)->Unit(benchmark::kMillisecond);

void BM_ReaderLzmaStreamed(benchmark::State& state)
{
    ReadSequentially(state, s_Fixture->lzmaPath);
}
BENCHMARK(BM_ReaderLzmaStreamed)->Unit(benchmark::kMillisecond);

void BM_LzmaDecodeOneCall(benchmark::State& state)
{
    const auto blocks = StoredBlocks(s_Fixture->lzmaPath);
    if (blocks.size() != 1)
    {
        state.SkipWithError("expected one streamed block");
        return;
    }
    const Bytes& stored = blocks[0].first;
    Bytes out(blocks[0].second);
    ISzAlloc alloc = {[](void*, size_t size) { return malloc(size); }, [](void*, void* address) { free(address); }};
    for (auto _ : state)
    {
        SizeT produced = out.size();
        SizeT consumed = stored.size() - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        LzmaDecode(out.data(), &produced, stored.data() + LZMA_PROPS_SIZE, &consumed, stored.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY,
                   &status, &alloc);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLzmaStreamSize));
}
BENCHMARK(BM_LzmaDecodeOneCall)->Unit(benchmark::kMillisecond);

void BM_WriterLz4(benchmark::State& state)
{
    const std::string path = TempPath("written.korva");
    for (auto _ : state)
    {
        if (!WriteOneNodeArchive(path, s_Fixture->lz4Stream, false, kCompressionLz4, kChunk))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLz4StreamSize));
    std::remove(path.c_str());
}
BENCHMARK(BM_WriterLz4)->Unit(benchmark::kMillisecond);

void BM_Lz4CompressDefault(benchmark::State& state)
{
    const Bytes& stream = s_Fixture->lz4Stream;
    Bytes out(kChunk);
    for (auto _ : state)
    {
        for (size_t at = 0; at < stream.size(); at += kChunk)
            LZ4_compress_default(reinterpret_cast<const char*>(stream.data() + at), reinterpret_cast<char*>(out.data()), int(kChunk),
                                 int(kChunk));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLz4StreamSize));
}
BENCHMARK(BM_Lz4CompressDefault)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    CreateFileSystem();
    s_Fixture = new Fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete s_Fixture;
    DestroyFileSystem();
    return 0;
}
