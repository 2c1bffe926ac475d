// The stream converter against what it stands in for, on the same bytes in the same
// run: copying an LZ4 archive through the converter into a file against a plain copy
// of the file with 64 KiB reads and writes, and recompressing a streamed LZMA archive
// against one-call LZMA decoding plus LZ4's default compression of every chunk.
// The copy runs on the writer's layout (tables at the end: the whole archive is held
// until they arrive) and on the same blocks with the tables at the front (copying
// starts at once and the input ring stays small).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <lz4.h>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/Files/FileSystem.h"

extern "C"
{
#include "LzmaDec.h"
}

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Builds with the address or thread sanitizer copy an eighth of the usual amount, 32 MiB instead
// of 256 MiB.
constexpr size_t kCopySize = size_t(32) << 20;
#else
constexpr size_t kCopySize = size_t(256) << 20;
#endif
// 16 MiB is an exact multiple of kChunk, so the raw LZMA benchmark compresses 128 full chunks in
// each iteration.
constexpr size_t kLzmaSize = size_t(16) << 20;
constexpr uint32_t kChunk = 131072;
constexpr size_t kPiece = 65536;

// The process id in the name keeps two runs at the same time from overwriting each other's
// archives.
std::string TempPath(const char* name)
{
    return std::string("/tmp/korva-converter-bench-") + std::to_string(getpid()) + "-" + name;
}

// The same blocks and node with the blocks info and directory after the header.
Bytes FrontLayout(const Bytes& archive)
{
    // The tables come from a reader that opens lz4.korva by path, while the block bytes come from
    // the argument. Both must be the same archive, and the file must already be on disk.
    KorvaFSBuilder builder;
    builder.blocksInfoAtEnd = false;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(TempPath("lz4.korva").c_str(), 0) != 0)
        return {};
    // Stored blocks lie back to back from DataOffset, so the running position moves by each
    // compressed size. With an offset of 64 and sizes of 100 and 50, the slices are [64, 164) and
    // [164, 214).
    uint64_t at = reader->GetHeader().DataOffset();
    for (const ArchiveBlockInfo& block : reader->GetBlocksInfo().m_Blocks)
    {
        builder.blocks.push_back({block.m_UncompressedSize, block.m_Flags,
                                  Bytes(archive.begin() + long(at), archive.begin() + long(at + block.m_CompressedSize))});
        at += block.m_CompressedSize;
    }
    // Node offsets count in the decoded stream, so they stay valid when the tables move to the
    // front.
    for (const ArchiveNode& node : reader->GetNodes())
        builder.nodes.push_back({node.m_Path.c_str(), node.m_Offset, node.m_Size, node.m_Flags});
    reader->ReleaseFile();
    reader->Release();
    return builder.Build();
}

struct Fixture
{
    // Order matters: FrontLayout reads lz4Path back from disk, so that archive is written first.
    // Everything built here stays outside the timed loops.
    Fixture()
    {
        lz4Path = TempPath("lz4.korva");
        WriteOneNodeArchive(lz4Path, MakeMixedBytes(kCopySize), false, kCompressionLz4, kChunk);
        const Bytes lz4 = ReadWholeFile(lz4Path);
        lz4Size = lz4.size();
        frontPath = TempPath("front.korva");
        WriteWholeFile(frontPath, FrontLayout(lz4));
        lzmaStream = MakeMixedBytes(kLzmaSize);
        lzmaPath = TempPath("lzma.korva");
        // Passing true gives the single streamed block that BM_RawLzmaDecodeThenLz4Compress checks
        // for before it measures.
        WriteOneNodeArchive(lzmaPath, lzmaStream, true, kCompressionLzma, kChunk);
        lzmaArchive = ReadWholeFile(lzmaPath);
        outputPath = TempPath("out");
    }
    // Removing a path that was never created only returns an error, so outputPath needs no check
    // when no benchmark wrote it.
    ~Fixture()
    {
        std::remove(lz4Path.c_str());
        std::remove(frontPath.c_str());
        std::remove(lzmaPath.c_str());
        std::remove(outputPath.c_str());
    }
    std::string lz4Path, frontPath, lzmaPath, outputPath;
    // Size of the LZ4 archive file, not of its decoded content. The copy benchmarks all report
    // their throughput from it, the runs on the front layout included.
    size_t lz4Size = 0;
    Bytes lzmaStream, lzmaArchive;
};

// Set by main before any benchmark runs and deleted after the last one. Registered functions
// receive only the State, so they and Listener reach the paths through this pointer.
Fixture* s_Fixture = nullptr;

// Asks for the output as soon as the header is known. The wanted type decides whether the
// converter can copy the blocks or has to recompress them.
class Listener final : public IArchiveStorageConverterListener
{
public:
    explicit Listener(int type) : m_Type(type) {}
    bool HeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.StartConversion(s_Fixture->outputPath.c_str(), m_Type, kChunk);
    }
    bool DirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }

private:
    int m_Type;
};

// A new converter is made and destroyed inside each iteration, so its setup and teardown count in
// the time. Only the read buffer is shared between iterations.
void ConvertFile(benchmark::State& state, const std::string& path, bool threaded)
{
    Bytes piece(kPiece);
    for (auto _ : state)
    {
        Listener listener(kCompressionLz4);
        ArchiveStorageConverter converter(&listener, threaded);
        const int input = open(path.c_str(), O_RDONLY);
        ssize_t got;
        while ((got = read(input, piece.data(), piece.size())) > 0)
        {
            if (converter.FeedData(piece.data(), size_t(got)) < 0)
                state.SkipWithError("feed failed");
        }
        close(input);
        // The archive already holds LZ4 blocks and LZ4 is asked for, so a run that recompressed
        // would have measured other work and is reported as an error.
        if (!converter.Finish(nullptr) || converter.IsRecompressing())
            state.SkipWithError("not copied");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_Fixture->lz4Size));
}

void BM_ConverterCopyThreaded(benchmark::State& state)
{
    ConvertFile(state, s_Fixture->lz4Path, true);
}
// Wall time is the measure because the threaded converter works outside the benchmark's own
// thread, whose CPU time would leave that work out.
BENCHMARK(BM_ConverterCopyThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConverterCopyDirect(benchmark::State& state)
{
    ConvertFile(state, s_Fixture->lz4Path, false);
}
BENCHMARK(BM_ConverterCopyDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConverterCopyFrontTablesThreaded(benchmark::State& state)
{
    ConvertFile(state, s_Fixture->frontPath, true);
}
BENCHMARK(BM_ConverterCopyFrontTablesThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConverterCopyFrontTablesDirect(benchmark::State& state)
{
    ConvertFile(state, s_Fixture->frontPath, false);
}
BENCHMARK(BM_ConverterCopyFrontTablesDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline uses the same piece size and the same input file as the converter copies. O_TRUNC
// makes each iteration start from an empty output.
void BM_PlainCopy64KiB(benchmark::State& state)
{
    Bytes piece(kPiece);
    for (auto _ : state)
    {
        const int input = open(s_Fixture->lz4Path.c_str(), O_RDONLY);
        const int output = open(s_Fixture->outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t got;
        while ((got = read(input, piece.data(), piece.size())) > 0)
        {
            // A short write counts as a failure too: the loop does not retry the remainder, so
            // going on would leave a hole in the copied data.
            if (write(output, piece.data(), size_t(got)) != got)
                state.SkipWithError("write failed");
        }
        close(input);
        close(output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_Fixture->lz4Size));
}
BENCHMARK(BM_PlainCopy64KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The archive is fed from memory, so reading the input file is no part of this time.
void BM_ConverterRecompressLzmaThreaded(benchmark::State& state)
{
    const Bytes& archive = s_Fixture->lzmaArchive;
    for (auto _ : state)
    {
        Listener listener(kCompressionLz4);
        ArchiveStorageConverter converter(&listener, true);
        // The last piece is cut to what remains: an archive of 150000 bytes is fed as 65536, 65536
        // and 18928.
        for (size_t at = 0; at < archive.size(); at += kPiece)
            converter.FeedData(archive.data() + at, std::min(kPiece, archive.size() - at));
        if (!converter.Finish(nullptr) || !converter.IsRecompressing())
            state.SkipWithError("not recompressed");
    }
    // Both LZMA benchmarks count decoded bytes, not stored ones, which keeps their rates
    // comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLzmaSize));
}
BENCHMARK(BM_ConverterRecompressLzmaThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader only locates the one block and is released before timing starts. The loop then works
// on the archive bytes held by the fixture.
void BM_RawLzmaDecodeThenLz4Compress(benchmark::State& state)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(s_Fixture->lzmaPath.c_str(), 0) != 0 || reader->GetBlocksInfo().m_Blocks.size() != 1)
    {
        state.SkipWithError("expected one streamed block");
        return;
    }
    const uint64_t dataOffset = reader->GetHeader().DataOffset();
    const uint32_t storedSize = reader->GetBlocksInfo().m_Blocks[0].m_CompressedSize;
    reader->ReleaseFile();
    reader->Release();
    // The block starts with the LZMA properties and its compressed data follows them, hence the
    // shifted pointer and the reduced size in the decode call.
    const uint8_t* stored = s_Fixture->lzmaArchive.data() + dataOffset;
    Bytes decoded(kLzmaSize);
    // Room for the worst case of one chunk, so no chunk can fail for lack of space. Every chunk
    // overwrites the one before.
    Bytes compressed(static_cast<size_t>(LZ4_compressBound(int(kChunk))));
    ISzAlloc alloc = {[](void*, size_t size) { return malloc(size); }, [](void*, void* address) { free(address); }};
    for (auto _ : state)
    {
        // LzmaDecode replaces both counts with what it produced and consumed, so they are set
        // afresh in every iteration.
        SizeT produced = decoded.size();
        SizeT consumed = storedSize - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        LzmaDecode(decoded.data(), &produced, stored + LZMA_PROPS_SIZE, &consumed, stored, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status,
                   &alloc);
        for (size_t at = 0; at < produced; at += kChunk)
            LZ4_compress_default(reinterpret_cast<const char*>(decoded.data() + at), reinterpret_cast<char*>(compressed.data()),
                                 int(std::min<size_t>(kChunk, produced - at)), int(compressed.size()));
        // Nothing reads the compressed bytes, so this keeps the compiler from treating them as
        // unused.
        benchmark::DoNotOptimize(compressed.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLzmaSize));
}
BENCHMARK(BM_RawLzmaDecodeThenLz4Compress)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // The file system comes first because the fixture's constructor writes and opens archives. The
    // fixture must exist before the benchmarks run, and teardown goes in the reverse order.
    CreateFileSystem();
    s_Fixture = new Fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete s_Fixture;
    DestroyFileSystem();
    return 0;
}
