#pragma once

#include <cstddef>
#include <cstdint>

// A vertex or index buffer object, created and owned by a device until
// DeleteBuffer. Back ends derive their own; the device links every buffer it
// creates into the live-buffer list of its kind.
class GfxBuffer
{
public:
    enum class Kind : int32_t
    {
        Vertex = 0,
        Index = 1,
    };

    explicit GfxBuffer(Kind kind) : m_Kind(kind) {}
    virtual ~GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    Kind GetKind() const { return m_Kind; }
    size_t GetBufferSize() const { return m_Size; }
    void SetBufferSize(size_t size) { m_Size = size; }
    bool IsLinked() const { return m_Next != nullptr; }
    bool IsLinkedInto(const GfxBuffer* head) const;

    // Circular list links; a lone head points at itself.
    GfxBuffer* m_Prev = nullptr;
    GfxBuffer* m_Next = nullptr;

private:
    Kind m_Kind;
    size_t m_Size = 0;
};
