#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

// Told by the converter, on the thread that processes, when the incoming archive's
// header and blocks info are read (the listener chooses the output there with
// StartConversion) and when its directory is known. False stops the conversion.
class IArchiveStorageConverterListener
{
public:
    virtual bool HeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    virtual bool DirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;

protected:
    // Never deleted through the interface.
    ~IArchiveStorageConverterListener() = default;
};

// Turns an archive that arrives as a byte stream into an archive file: copies the
// bytes unchanged when the blocks already have the wanted compression, else decodes
// them through a reader over the incoming bytes and encodes them again with a writer.
//
// Threads: without threading everything runs on the caller of FeedData. Threaded,
// one feeding thread calls FeedData and Finish, and the converter's own worker
// processes and calls the listener; the input ring between them is bounded once
// recompression starts, so a fast download waits for the worker. The worker waits
// for the next feed (or Finish) after every step instead of repeating it.
// Progress and the archive size may be read from any thread.
class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    void SetThreadPriority(int32_t priority);

    // 0 (threaded: taken), 1 (more input needed), -1 on failure.
    int FeedData(const void* data, size_t size);
    // One processing step: 0 when everything is done, 1 when more input is needed,
    // -1 on failure.
    int Process();
    // Chooses the output: the archive is copied to the path when its blocks already
    // have the type (LZ4 and LZ4HC both count for LZ4), else recompressed into chunks
    // of the size (one stored, streamed block for type 0).
    bool StartConversion(const char* outputPath, int compressionType, uint32_t chunkSize);
    bool NeedsRecompression(int compressionType) const;
    // Ends the input and completes the output. False when the stream was cut short,
    // a step failed, or a source node could not be written.
    bool Finish(uint32_t* checksum);

    float GetProgress() const;
    // The incoming nodes once the directory is known, else null.
    const ArchiveNodeList* GetDirectory() const;
    // The total size the incoming header announces; 0 before it is parsed.
    uint64_t GetArchiveSize() const { return m_ArchiveSize.load(std::memory_order_relaxed); }
    // An upper bound on the output file's size once the header is parsed, else 0.
    uint64_t EstimateOutputSize() const;

    bool IsThreaded() const { return m_Threaded; }
    bool IsCopying() const { return m_CopyOutput != nullptr; }
    bool IsRecompressing() const { return m_Writer != nullptr; }

private:
    int ParseHeader();
    void WaitForMoreInput();
    // Tells the listener once the directory is known; false when it refuses.
    bool ReportDirectory();
    int ProcessCopy();
    int ProcessRecompression();
    // How far the input may be dropped: a compressed whole block that is not all in
    // yet is read again from its first stored byte, so nothing of it may go.
    uint64_t DiscardablePosition(uint64_t inputPosition) const;
    void StopWorker();
    static void* ThreadMain(void* self);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_InputData;
    uint64_t m_BytesFed;
    uint64_t m_BytesConsumed;
    MemoryFile* m_InputFile;
    ArchiveStorageReader* m_Reader;
    // Where each block's stored bytes start in the input.
    dynamic_array<uint64_t> m_BlockInputStart;
    ArchiveHeader m_Header;
    uint64_t m_TablesEnd;
    // Tables cut short are read again from the start, but only once the input has
    // grown by half or ended: a long directory fed in small pieces would otherwise
    // be read again at every piece.
    uint64_t m_RetryAtSize;
    bool m_InputEnded;
    // A data-stream position when recompressing, an input position when copying.
    std::atomic<uint64_t> m_Position;
    std::atomic<uint64_t> m_End;
    std::atomic<uint64_t> m_ArchiveSize;
    std::atomic<bool> m_HeaderParsed;
    bool m_DirectoryReported;
    FileAccessor* m_CopyOutput;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_ChunkSize;
    Thread m_Worker;
    bool m_WorkerStarted;
    // Signalled by every feed, by Finish and by the destructor.
    Semaphore m_InputArrived;
    const bool m_Threaded;
    std::atomic<bool> m_WorkerFailed;
};
