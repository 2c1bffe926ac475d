#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Enlighten/GeoCore.h"

class FileAccessor;

// The kit's stream over an open engine file, read through a 4096-byte window
// aligned to 4096-byte file blocks: the kit's readers make many small reads,
// which then cost one file call per block; requests that do not fit one block
// go straight to the file. Lives on a loader's stack for one call; the file is
// neither owned nor closed. One thread.
class KorvaGeoStream : public Geo::IGeoStream
{
public:
    static constexpr size_t kWindowSize = 4096;

    explicit KorvaGeoStream(FileAccessor& file) : m_File(file) {}
    // A pending write window is not flushed: nothing writes through the stream.
    ~KorvaGeoStream() override = default;

    // Whole elements written; 0 after a failed flush or write, or when
    // elementSize × count does not fit 64 bits (ok cleared in each case).
    size_t Write(const void* data, size_t elementSize, size_t count) override;
    // Whole elements read. A short read clears ok and leaves the position; at
    // the end of the file it also sets the end-of-file flag.
    size_t Read(void* buffer, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    // Any position; the next read refills the window when it lies elsewhere.
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEof() const override { return m_EndOfFile; }
    bool IsOk() const override { return m_Ok; }

    // Writes out the pending window; an empty one succeeds at once. A failed
    // flush keeps the window.
    bool FlushWindow();

    uint64_t GetWindowStart() const { return m_WindowStart; }
    uint64_t GetWindowLength() const { return m_WindowLength; }

private:
    FileAccessor& m_File;
    bool m_Ok = true;
    bool m_EndOfFile = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    uint8_t m_Window[kWindowSize];
};
