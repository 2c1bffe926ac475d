#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Files/IFile.h"

class MemoryFileData;

// An open in-memory file: a position over a MemoryFileData that it holds one
// reference on until it is closed. Mode 0 reads, 1 and 3 write, 2 does both. One
// thread at a time; the store serialises access with the other files over it.
class MemoryFile : public IFile
{
public:
    // Takes a reference on the content; without content makes a new empty
    // block store of that label (block size 8192). Allocated under the label:
    // destroy it with Destroy.
    static MemoryFile* Create(MemoryLabel label, MemoryFileData* content, uint32_t mode);
    static void Destroy(MemoryFile* file);

    ~MemoryFile() override;

    bool IsOpen() override;
    // Releases the content; true.
    bool Close() override;
    // At or past the end: true with a count of 0.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Origin 3 is the size minus the offset, 2 the position plus the offset, any
    // other the offset itself. A target past the end fails and keeps the position.
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override;
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    bool Flush() override;

    MemoryFileData* GetContent() const { return m_Content; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    MemoryFile(MemoryLabel label, MemoryFileData* content, uint32_t mode);

    MemoryFileData* m_Content;
    uint32_t m_Mode;
    MemoryLabel m_Label;
    uint64_t m_Position;
};
