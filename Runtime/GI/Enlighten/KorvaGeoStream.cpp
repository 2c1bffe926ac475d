/*
 * Moves elements between the caller and a file at a stream position, through one window where the
 * request fits and directly otherwise. Position advances only on success, and nothing sets the ok
 * flag again once a failure has cleared it, so a caller can check it after a series of calls.
 */
#include "Runtime/GI/Enlighten/KorvaGeoStream.h"

#include <cstring>

#include "Runtime/Files/FileEntry.h"

size_t KorvaGeoStream::Read(void* buffer, size_t elementSize, size_t count)
{
    uint64_t total = 0, end = 0;
    // With both overflows ruled out here, the range comparisons below can rely on end not having
    // wrapped.
    if (__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &total) || __builtin_add_overflow(m_Position, total, &end))
    {
        m_Ok = false;
        return 0;
    }
    // Also keeps a zero elementSize from reaching the division at the end.
    if (total == 0)
        return 0;
    const bool inWindow = m_Position >= m_WindowStart && end <= m_WindowStart + m_WindowLength;
    if (!inWindow)
    {
        // Rounds down to the block: position 5000 gives 4096, so 100 bytes (end 5100) load that
        // block, while 4000 bytes (end 9000) pass 8192 and go straight to the file.
        const uint64_t block = m_Position & ~uint64_t(kWindowSize - 1);
        if (end <= block + kWindowSize)
        {
            uint64_t got = 0;
            if (!m_File.ReadAt(block, kWindowSize, m_Window, &got))
            {
                // The failed read may have overwritten part of the window, so its contents no
                // longer count.
                m_WindowLength = 0;
                m_Ok = false;
                return 0;
            }
            m_WindowStart = block;
            // Near the end of the file this is below 4096; a request beyond it fails the next test
            // and takes the direct read.
            m_WindowLength = got;
        }
    }
    if (m_Position >= m_WindowStart && end <= m_WindowStart + m_WindowLength)
    {
        std::memcpy(buffer, m_Window + (m_Position - m_WindowStart), total);
        m_Position = end;
        return count;
    }
    uint64_t got = 0;
    const bool read = m_File.ReadAt(m_Position, total, buffer, &got);
    if (read && got == total)
    {
        m_Position = end;
        return count;
    }
    m_Ok = false;
    // A call that worked but came back short met the end of the file.
    if (read)
        m_EndOfFile = true;
    return static_cast<size_t>(got / elementSize);
}

size_t KorvaGeoStream::Write(const void* data, size_t elementSize, size_t count)
{
    uint64_t total = 0, end = 0;
    if (__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &total) || __builtin_add_overflow(m_Position, total, &end))
    {
        m_Ok = false;
        return 0;
    }
    // Writes may overlap or extend the window but leave no gap: with start 0 and length 100, a
    // write at 100 appends and one at 200 flushes first.
    if (m_Position < m_WindowStart || end > m_WindowStart + kWindowSize || m_Position > m_WindowStart + m_WindowLength)
    {
        if (!FlushWindow())
        {
            m_Ok = false;
            return 0;
        }
        m_WindowStart = m_Position;
    }
    if (m_Position >= m_WindowStart && end <= m_WindowStart + kWindowSize && m_Position <= m_WindowStart + m_WindowLength)
    {
        if (total > 0)
            std::memcpy(m_Window + (m_Position - m_WindowStart), data, total);
        if (end - m_WindowStart > m_WindowLength)
            m_WindowLength = end - m_WindowStart;
        m_Position = end;
        return count;
    }
    // Only requests above 4096 bytes get here, and the window has just been flushed, so earlier
    // writes reach the file first.
    uint64_t written = 0;
    if (m_File.WriteAt(m_Position, total, data, &written) && written == total)
    {
        m_Position = end;
        return count;
    }
    m_Ok = false;
    return 0;
}

bool KorvaGeoStream::FlushWindow()
{
    if (m_WindowLength == 0)
        return true;
    uint64_t written = 0;
    if (!m_File.WriteAt(m_WindowStart, m_WindowLength, m_Window, &written) || written != m_WindowLength)
        return false;
    m_WindowLength = 0;
    return true;
}
