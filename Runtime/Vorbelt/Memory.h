#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"

namespace vorbelt
{
namespace memory
{
// The runtime's allocation interface. Slot order is fixed: allocate, then
// deallocate. Allocate answers null when the request cannot be met.
class Allocator
{
public:
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// Allocates from the engine memory manager under one label; the out-of-memory
// policy of MallocWithLabel applies.
class VorbeltAllocator final : public Allocator
{
public:
    explicit VorbeltAllocator(MemoryLabel label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// Bump allocation over one caller buffer. A refused request leaves the cursor
// where it was, so a later smaller one may still fit; nothing is freed singly.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size);
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Bytes between the buffer start and the cursor.
    size_t GetUsed() const { return static_cast<size_t>(m_Position - m_Start); }

private:
    uintptr_t m_Position;
    uintptr_t m_Start;
    size_t m_Size;
};
} // namespace memory

// A creation that its allocator refused: asserts in debug and test builds, so a
// buffer sized too small is found; release builds return null quietly.
void ReportCreationRefused(const char* what);
} // namespace vorbelt
