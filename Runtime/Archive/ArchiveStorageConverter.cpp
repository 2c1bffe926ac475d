/*
 * Turns an archive that arrives in pieces into an archive file, by plain copying or by decoding
 * and compressing it again. FeedData appends to a ring buffer; Process, run by the feeder or by a
 * worker thread, parses the header once enough is there and calls the listener, which has to call
 * StartConversion from HeaderRead. Later steps move data to the output and discard used input.
 * Finish marks the end of the input, joins the worker and runs the last step itself. Step results
 * are 0 for everything done, 1 for more input needed and -1 for failure.
 */
#include "Runtime/Archive/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileAdapter.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr size_t kCopyBufferSize = 65536;
// The largest size a 32-bit block field can hold, so that uncompressed output can stay in one
// block.
constexpr uint64_t kStreamedChunkSize = 4294967295u;
// Fewer bytes than this cannot hold a signature and its version.
constexpr uint64_t kMinimumHeaderBytes = 12;

// LZ4HC data decodes as LZ4, so it is good enough when LZ4 is wanted. The reverse does not hold:
// plain LZ4 blocks are compressed again when LZ4HC is asked for.
bool IsWantedType(int blockType, int wantedType)
{
    if (wantedType == kCompressionLz4)
        return blockType == kCompressionLz4 || blockType == kCompressionLz4HC;
    return blockType == wantedType;
}
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_InputData(new RingBufferMemoryFileData(MemLabel::File)), m_BytesFed(0), m_BytesConsumed(0),
      m_InputFile(nullptr), m_Reader(nullptr), m_BlockInputStart(MemLabel::File), m_TablesEnd(0), m_RetryAtSize(0), m_InputEnded(false),
      m_Position(0), m_End(0), m_ArchiveSize(0), m_HeaderParsed(false), m_DirectoryReported(false), m_CopyOutput(nullptr),
      m_Writer(nullptr), m_Buffer(MemLabel::File), m_ChunkSize(0), m_WorkerStarted(false), m_Threaded(threaded), m_WorkerFailed(false)
{
    // No limit until StartConversion, since the tables have to be held whole and their size is not
    // known yet.
    m_InputData->SetUnbounded(true);
    // Waiting makes sense just with a worker. Without one the same thread feeds and reads, and a
    // read that waited for input would never return.
    m_InputData->SetBlocking(threaded);
    m_InputFile = MemoryFile::Create(MemLabel::File, m_InputData, kFileOpenReadWrite);
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // Has to come before StopWorker: a worker waiting inside a read would not see the quit signal
    // and the join would hang.
    m_InputData->SetBlocking(false);
    StopWorker();
    if (m_CopyOutput != nullptr)
        KORVA_DELETE(m_CopyOutput, MemLabel::File);
    if (m_Writer != nullptr)
        KORVA_DELETE(m_Writer, MemLabel::File);
    if (m_Reader != nullptr)
    {
        // The reader works on m_InputFile, which belongs to the converter, so it has to let go of
        // it before the file is destroyed below.
        m_Reader->ReleaseFile();
        m_Reader->Release();
    }
    MemoryFile::Destroy(m_InputFile);
    m_InputData->Release();
}

void ArchiveStorageConverter::SetThreadPriority(int32_t priority)
{
    m_Worker.SetPriority(priority);
}

// Without a worker the result is that of Process, so 1 asks for more data. With a worker, 0 merely
// says that the bytes were handed over, and a failure of the worker shows up at a later call or in
// Finish.
int ArchiveStorageConverter::FeedData(const void* data, size_t size)
{
    if (m_InputData->Write(m_BytesFed, size, data) < size)
        return -1;
    m_BytesFed += size;
    if (!m_Threaded)
        return Process();
    if (m_WorkerFailed.load())
        return -1;
    if (!m_WorkerStarted)
    {
        // Started with the first data, so a converter that is never fed has no thread to stop. The
        // flag is set after a successful start because StopWorker joins on the strength of it.
        if (!m_Worker.Run(&ThreadMain, this))
            return -1;
        m_WorkerStarted = true;
    }
    m_InputArrived.Signal();
    return 0;
}

int ArchiveStorageConverter::Process()
{
    if (!m_HeaderParsed.load())
    {
        const int result = ParseHeader();
        if (result != 0)
            return result;
        // Reached once, as ParseHeader has just raised m_HeaderParsed. The output must have been
        // opened by the time the listener returns, otherwise this step ends with -1 at the bottom.
        if (m_Listener == nullptr || !m_Listener->HeaderRead(*this, *m_Reader))
            return -1;
    }
    if (!ReportDirectory())
        return -1;
    if (m_CopyOutput != nullptr)
        return ProcessCopy();
    if (m_Writer != nullptr)
        return ProcessRecompression();
    return -1;
}

// Tells the listener about the directory once, as soon as the reader has it. True while it is not
// known yet, so the conversion goes on; false when the listener is missing or refuses.
bool ArchiveStorageConverter::ReportDirectory()
{
    if (m_DirectoryReported || !m_Reader->IsDirectoryKnown())
        return true;
    m_DirectoryReported = true;
    return m_Listener != nullptr && m_Listener->DirectoryRead(*this, *m_Reader);
}

// Here position and end count bytes of the archive file itself, from its first byte to the total
// size in its header.
int ArchiveStorageConverter::ProcessCopy()
{
    m_Buffer.resize(kCopyBufferSize);
    for (;;)
    {
        const uint64_t position = m_Position.load();
        const uint64_t end = m_End.load();
        if (position >= end)
            return 0;
        const uint64_t wanted = std::min<uint64_t>(end - position, kCopyBufferSize);
        uint64_t got = 0;
        if (!m_InputFile->ReadAt(position, wanted, m_Buffer.data(), &got))
            return -1;
        // Nothing there yet. The next call resumes at the stored position; after the end of the
        // input, Finish takes this result as a cut-off archive.
        if (got == 0)
            return 1;
        uint64_t written = 0;
        if (!m_CopyOutput->Write(got, m_Buffer.data(), &written) || written != got)
            return -1;
        m_Position.store(position + got);
        m_BytesConsumed = position + got;
        // Copied bytes are never read again, so the ring may drop them, which makes room for the
        // feeder.
        m_InputData->DiscardBefore(m_BytesConsumed);
    }
}

// Here position and end count decoded bytes of the data stream, so they say nothing directly about
// the place in the input.
int ArchiveStorageConverter::ProcessRecompression()
{
    m_Buffer.resize(m_ChunkSize);
    for (;;)
    {
        const uint64_t position = m_Position.load();
        const uint64_t end = m_End.load();
        if (position >= end)
            return 0;
        const uint64_t wanted = std::min<uint64_t>(end - position, m_ChunkSize);
        uint64_t got = 0;
        if (!m_Reader->Read(position, wanted, m_Buffer.data(), &got))
            return -1;
        if (got == 0)
            return 1;
        if (!m_Writer->AddData(m_Buffer.data(), size_t(got)))
            return -1;
        // A legacy stream's directory is known once its first bytes are read, which
        // may be in the step that reads the rest.
        if (!ReportDirectory())
            return -1;
        // Stored before the next line, because DiscardablePosition uses it to find the current
        // block.
        m_Position.store(position + got);
        m_BytesConsumed = DiscardablePosition(m_InputFile->Position());
        m_InputData->DiscardBefore(m_BytesConsumed);
    }
}

// Input before the returned offset is no longer needed. The block that holds the decoded position
// decides: with blocks of 1000 and 500 bytes whose input starts at 126 and 526, position 1200 lies
// in the second one, and if that is compressed and not streamed, everything from 526 on is kept.
uint64_t ArchiveStorageConverter::DiscardablePosition(uint64_t inputPosition) const
{
    const ArchiveBlocksInfo& info = m_Reader->GetBlocksInfo();
    uint64_t start = 0;
    const uint64_t position = m_Position.load();
    for (size_t b = 0; b < info.m_Blocks.size(); ++b)
    {
        const ArchiveBlockInfo& block = info.m_Blocks[b];
        const uint64_t next = start + block.m_UncompressedSize;
        if (position < next)
        {
            // A streamed block keeps its own input; a stored one reads on from where it is.
            if (!block.IsStreamed() && block.CompressionType() != kCompressionNone)
                return std::min(inputPosition, m_BlockInputStart[b]);
            return inputPosition;
        }
        start = next;
    }
    return inputPosition;
}

void ArchiveStorageConverter::WaitForMoreInput()
{
    // Every attempt parses from the first byte again, so the next one waits until the input has
    // grown by half, for example from 1000 to 1500 bytes. That keeps the total work in proportion
    // to the input even when it arrives in tiny pieces.
    m_RetryAtSize = m_InputData->Size() + m_InputData->Size() / 2;
}

// Works in two stages: first a trial read finds out how far the tables reach, then the real reader
// is opened once that much is in. A return of 1 may come from either stage, and the next call
// carries on from m_TablesEnd if it is known.
int ArchiveStorageConverter::ParseHeader()
{
    // At the end of the input nothing more will arrive, so the waiting threshold no longer
    // applies.
    if (!m_InputEnded && m_InputData->Size() < m_RetryAtSize)
        return 1;
    while (m_TablesEnd == 0)
    {
        if (m_InputData->Size() <= kMinimumHeaderBytes)
            return 1;
        if (!m_InputFile->Seek(0, kFileSeekBegin))
            return -1;
        FileAccessor accessor;
        if (!accessor.Open(MakeAdapterFileEntry(MemLabel::TempAlloc, m_InputFile, false), kFileOpenRead))
            return -1;
        ArchiveHeader header;
        int result = ReadArchiveSignature(accessor, header);
        uint64_t tablesEnd = 0;
        if (result == kArchiveReadOK)
        {
            ArchiveBlocksInfo scratch;
            if (header.m_Signature == kArchiveSignatureLegacy)
            {
                // Its tables may lie anywhere before or after the data: they are
                // read whole here, and everything up to the later end must be in.
                ArchiveNodeList nodes(MemLabel::TempAlloc);
                result = ReadLegacyArchiveInfo(accessor, 0, header, scratch, nodes);
                // Position() is the end of the tables after a successful read; the data may begin
                // before or after it.
                tablesEnd = std::max(accessor.Position(), header.DataOffset());
            }
            else if (header.IsLegacyWithDirectoryInData())
            {
                result = ReadLegacyArchiveHeader(accessor, header, scratch);
            }
            else
            {
                result = ReadArchiveHeader(accessor, header);
            }
        }
        accessor.Close();
        if (result == kArchiveReadTruncated)
            WaitForMoreInput();
        // The read results have the same values as the step results: truncated is 1, more input,
        // and malformed is -1, failure.
        if (result != kArchiveReadOK)
            return result;
        m_Header = header;
        m_TablesEnd = header.m_Signature == kArchiveSignatureLegacy ? tablesEnd : header.InfoEndOffset();
        // The blocks info lies at the end and the total size is missing, so its place cannot be
        // worked out.
        if (m_TablesEnd == 0)
            return 1;
    }
    // For an archive with its blocks info at the end this holds back until all of it has arrived.
    // The ring is still without a limit here, so the feeder is not held up.
    if (m_InputData->Size() < m_TablesEnd)
        return 1;
    if (!m_InputFile->Seek(0, kFileSeekBegin))
        return -1;

    ArchiveStorageReader* reader = new ArchiveStorageReader();
    reader->SetGrowingInput(true);
    const int result = reader->Open(MakeAdapterFileEntry(MemLabel::File, m_InputFile, false), 0);
    if (result != kArchiveReadOK)
    {
        // m_Reader is set on success alone, so a later attempt begins with a new reader.
        reader->Release();
        if (result == kArchiveReadTruncated)
            WaitForMoreInput();
        return result;
    }
    m_Reader = reader;
    m_Header = reader->GetHeader();

    const ArchiveBlocksInfo& info = reader->GetBlocksInfo();
    m_BlockInputStart.resize(info.m_Blocks.size());
    uint64_t stored = m_Header.DataOffset();
    for (size_t b = 0; b < info.m_Blocks.size(); ++b)
    {
        // Running sum of the stored sizes: data at 126 with stored sizes 400 and 236 gives starts
        // of 126 and 526.
        m_BlockInputStart[b] = stored;
        stored += info.m_Blocks[b].m_CompressedSize;
    }
    m_BytesConsumed = m_InputFile->Position();
    m_Position.store(0);
    m_End.store(reader->GetDataStreamLength());
    m_ArchiveSize.store(m_Header.m_TotalSize);
    // Raised last, because EstimateOutputSize and GetProgress test it before relying on the values
    // set above.
    m_HeaderParsed.store(true);
    return 0;
}

// False means that the input can be copied byte for byte. One unsuitable block is enough for a
// rebuild, since copying cannot change single blocks.
bool ArchiveStorageConverter::NeedsRecompression(int compressionType) const
{
    if (m_Reader == nullptr)
        return false;
    // A legacy header may give no total size (or one short of its own tables):
    // copying that many bytes would leave an empty or cut archive, with or
    // without blocks.
    if (m_Header.m_TotalSize == 0 || m_Header.m_TotalSize < m_TablesEnd)
        return true;
    const ArchiveBlocksInfo& info = m_Reader->GetBlocksInfo();
    if (info.m_Blocks.empty())
        return false;
    for (const ArchiveBlockInfo& block : info.m_Blocks)
    {
        // Compressed streamed blocks are rebuilt even when their compression is the wanted one.
        if (block.IsStreamed() && block.CompressionType() != kCompressionNone)
            return true;
        if (!IsWantedType(block.CompressionType(), compressionType))
            return true;
    }
    return false;
}

// Works once per converter and not before the header has been parsed; a second call while an
// output exists returns false.
bool ArchiveStorageConverter::StartConversion(const char* outputPath, int compressionType, uint32_t chunkSize)
{
    if (m_Writer != nullptr || m_CopyOutput != nullptr || m_Reader == nullptr)
        return false;
    if (NeedsRecompression(compressionType))
    {
        m_ChunkSize = chunkSize;
        m_Writer = KORVA_NEW(ArchiveStorageWriter, MemLabel::File);
        // Uncompressed output becomes a streamed block of the largest size, compressed output is
        // cut into blocks of chunkSize.
        const bool streamed = compressionType == kCompressionNone;
        const bool begun = m_Writer->Begin(outputPath) &&
                           m_Writer->BeginBlock(streamed, compressionType, 1, streamed ? kStreamedChunkSize : uint64_t(chunkSize));
        // The limit makes the feeder wait for the worker. Without a worker it would wait for
        // itself, so the ring stays unlimited.
        if (m_Threaded)
        {
            // A whole compressed block is read at once, so the ring must hold the
            // largest; the estimate alone can be far smaller for blocks that claim
            // to decode to less than they store, and the feeder would then wait for
            // room the worker never makes.
            uint64_t largestBlock = 0;
            for (const ArchiveBlockInfo& block : m_Reader->GetBlocksInfo().m_Blocks)
            {
                if (!block.IsStreamed() && block.CompressionType() != kCompressionNone)
                    largestBlock = std::max<uint64_t>(largestBlock, block.m_CompressedSize);
            }
            const uint64_t window = std::max({3 * uint64_t(m_Reader->GetReadAheadEstimate()), uint64_t(chunkSize), largestBlock});
            // Raised before the bound takes effect: a writer already waiting for room
            // at the old limit would not learn of the new one.
            m_InputData->RaiseBlockLimit(window * 2 / RingBufferMemoryFileData::kBlockSize + 2);
            m_InputData->SetUnbounded(false);
        }
        // A chunk size of 0 would make each recompression step read nothing and ask for more input
        // without end. The writer is removed, so Process finds no output to continue with.
        if (!begun || m_ChunkSize == 0)
        {
            KORVA_DELETE(m_Writer, MemLabel::File);
            m_Writer = nullptr;
            return false;
        }
        return true;
    }

    m_CopyOutput = KORVA_NEW(FileAccessor, MemLabel::File);
    if (!m_CopyOutput->Open(outputPath, kFileOpenWrite))
    {
        ErrorString(Format("Unable to open archive file for writing: '%s'", outputPath));
        KORVA_DELETE(m_CopyOutput, MemLabel::File);
        m_CopyOutput = nullptr;
        return false;
    }
    // Replaces the decoded stream length set by ParseHeader, as copying counts archive bytes.
    m_End.store(m_Header.m_TotalSize);
    return true;
}

// The order matters: the end of the input is marked and waiting switched off, so that the worker
// can leave its reads, and after the join this thread alone uses the converter. m_InputEnded is a
// plain flag the worker reads too, hence its place after StopWorker.
bool ArchiveStorageConverter::Finish(uint32_t* checksum)
{
    m_InputData->FinishWriting();
    m_InputData->SetBlocking(false);
    StopWorker();
    m_InputEnded = true;
    // The worker may have stopped with input left, so one more step uses it up. A result of 1 is a
    // failure here, as no more input will come.
    if (m_WorkerFailed.load() || Process() != 0)
        return false;

    if (m_CopyOutput != nullptr)
    {
        // Buffered data may reach the disk as late as the close, so a failed close means a failed
        // conversion.
        const bool closed = m_CopyOutput->Close();
        KORVA_DELETE(m_CopyOutput, MemLabel::File);
        m_CopyOutput = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        // Copying computes no checksum, so 0 is handed back.
        if (checksum != nullptr)
            *checksum = 0;
        return true;
    }
    if (m_Writer == nullptr)
        return true;
    if (!m_Reader->IsDirectoryKnown())
        return false;
    // The writer refuses a node it cannot keep (a repeated path, an overlapping
    // range); an archive without it would not be the one that was sent.
    for (const ArchiveNode& node : m_Reader->GetNodes())
    {
        if (!m_Writer->AddNode(node.m_Path.c_str(), node.m_Flags, node.m_Offset, node.m_Size))
            return false;
    }
    return m_Writer->Finish(checksum);
}

// Runs from 0 to 1 in archive bytes when copying and in decoded bytes when recompressing: 250 of
// 1000 gives 0.25. An end of 0 returns early and avoids the division.
float ArchiveStorageConverter::GetProgress() const
{
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    if (!m_HeaderParsed.load() || end == 0)
        return 0.0f;
    return float(m_Position.load(std::memory_order_relaxed)) / float(end);
}

// The list belongs to the reader, so the pointer must not be used after the converter is
// destroyed.
const ArchiveNodeList* ArchiveStorageConverter::GetDirectory() const
{
    if (m_Reader == nullptr || !m_Reader->IsDirectoryKnown())
        return nullptr;
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::EstimateOutputSize() const
{
    if (!m_HeaderParsed.load() || m_Reader == nullptr)
        return 0;
    // 4 bytes of node count, then 21 bytes and the path for each node: paths of 10 and 12
    // characters make 4 + 31 + 33 = 68.
    uint64_t directory = 4;
    for (const ArchiveNode& node : m_Reader->GetNodes())
        directory += node.m_Path.size() + kArchiveMinimumNodeSize;
    // The 20 covers the 16 hash bytes and the block count. The data is counted at the length in
    // m_End, with no allowance for what compression in the output may save.
    return m_End.load() + m_Header.HeaderSize() + 20 + kArchiveBlockRecordSize * m_Reader->GetBlocksInfo().m_Blocks.size() + directory;
}

// May be called again, as Finish and the destructor both do; the flag makes the second call do
// nothing.
void ArchiveStorageConverter::StopWorker()
{
    if (!m_WorkerStarted)
        return;
    // Quit is signalled before the wake-up. The other way round the worker could wake, see no
    // quit, and go back to waiting while this thread waits for it.
    m_Worker.SignalQuit();
    m_InputArrived.Signal();
    m_Worker.WaitForExit(true);
    m_WorkerStarted = false;
}

// Runs one step for each signal until told to quit. A result of 0 does not end the loop, since the
// worker is ended by StopWorker or by a failure.
void* ArchiveStorageConverter::ThreadMain(void* self)
{
    ArchiveStorageConverter& converter = *static_cast<ArchiveStorageConverter*>(self);
    while (!converter.m_Worker.IsQuitSignaled())
    {
        if (converter.Process() < 0)
        {
            // Set before the feeder is let go, so that FeedData, which looks at it after its
            // write, reports the failure at once.
            converter.m_WorkerFailed.store(true);
            // Nothing more is read: a feeder waiting for room must not wait forever.
            converter.m_InputData->SetBlocking(false);
            converter.m_InputData->DiscardBefore(UINT64_MAX);
            break;
        }
        // Whatever the step left undone needs more input or the end of it.
        converter.m_InputArrived.WaitForSignal();
    }
    return nullptr;
}
