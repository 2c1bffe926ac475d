#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A pointer stored as the distance from the pointer field itself to its target,
// so that a block holding both can be moved or copied as a whole and used in
// place. 0 is null: a target never sits on its own pointer field.
//
// Copying an offset pointer on its own would make it point somewhere else, so it
// cannot be copied; structures that hold one live where they were built (the
// source of a blob) or inside the blob.
template <class T> class OffsetPtr
{
public:
    using ValueType = T;

    OffsetPtr() : m_Offset(0) {}
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }

    // Integer arithmetic: source and target may be separate allocations.
    T* Get() const
    {
        return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(m_Offset));
    }
    void Set(const T* target)
    {
        m_Offset = target == nullptr ? 0 : static_cast<intptr_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this));
    }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    intptr_t GetOffset() const { return m_Offset; }

private:
    // Pointer width: the blob writer stores offsets of the running platform.
    intptr_t m_Offset;
};

template <class T> struct IsOffsetPtr : std::false_type
{
};
template <class T> struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};
