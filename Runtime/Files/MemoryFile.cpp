/*
 * Reads and writes a shared MemoryFileData through a position that belongs to this one open file.
 * Read and Write pass that position to ReadAt and WriteAt, which check the content and the mode,
 * let the content copy the bytes and then move the position past them. A null content pointer is
 * what marks the file as closed: after Close, reads, writes, seeks and length changes answer
 * false.
 */
#include "Runtime/Files/MemoryFile.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Files/MemoryFileData.h"

namespace
{
bool CanRead(uint32_t mode)
{
    return mode == kFileOpenRead || mode == kFileOpenReadWrite;
}
} // namespace

MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* content, uint32_t mode)
    : m_Content(content), m_Mode(mode), m_Label(label), m_Position(0)
{
}

MemoryFile* MemoryFile::Create(MemoryLabel label, MemoryFileData* content, uint32_t mode)
{
    // Either way the file ends up with one reference to give back in Close: an added one on
    // content passed in, or the first reference of a new store.
    if (content != nullptr)
        content->AddRef();
    else
        content = new MultiBlocksMemoryFileData(label, kMemoryFileBlockSize);
    void* storage = NewWithLabel(sizeof(MemoryFile), label, alignof(MemoryFile), __FILE__, __LINE__);
    return new (storage) MemoryFile(label, content, mode);
}

void MemoryFile::Destroy(MemoryFile* file)
{
    if (file != nullptr)
        KORVA_DELETE(file, file->m_Label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::IsOpen()
{
    return m_Content != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Content != nullptr)
    {
        m_Content->Release();
        m_Content = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_Content == nullptr || !CanRead(m_Mode))
        return false;
    if (position >= m_Content->Size())
        return true;
    uint64_t count = m_Content->Read(position, size, buffer);
    // An explicit position moves the file's own one too: ReadAt(100, 50) over 120 bytes copies 20
    // and leaves it at 120.
    m_Position = position + count;
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    if (m_Content == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The content may take fewer bytes than asked and the answer is still true; a short write
    // shows only in bytesWritten.
    uint64_t count = m_Content->Write(position, size, data);
    m_Position = position + count;
    if (bytesWritten != nullptr)
        *bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (m_Content == nullptr)
        return false;
    const uint64_t size = m_Content->Size();
    uint64_t target = static_cast<uint64_t>(offset);
    // With a size of 100, an offset of 10 gives 90, while -10 gives 110 and fails below.
    if (origin == kFileSeekEnd)
        target = size - static_cast<uint64_t>(offset);
    else if (origin == kFileSeekCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    // Unsigned: a target before the start wraps past the end and fails too.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

uint64_t MemoryFile::Position()
{
    return m_Position;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Content == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The position is not pulled back by a cut, so it can lie past the new end; Read then counts 0
    // bytes.
    m_Content->SetLength(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Content != nullptr ? m_Content->Size() : 0;
}

bool MemoryFile::Flush()
{
    return true;
}
