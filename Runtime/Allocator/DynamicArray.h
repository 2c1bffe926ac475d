#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

// A growable array under a memory label. The top bit of the capacity word marks an
// array that wraps memory somebody else owns: it never frees that memory and copies
// it into its own block on the first growth. Appending to a full array doubles the
// capacity (0 becomes 1). A failed allocation (already reported by the memory
// manager) leaves the array unchanged.
template <class T> class dynamic_array
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    explicit dynamic_array(MemoryLabel label = MemLabel::DynamicArray) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    dynamic_array(size_t count, MemoryLabel label) : dynamic_array(label) { resize(count); }
    // Wraps count elements of foreign memory without taking ownership.
    dynamic_array(T* foreign, size_t count, MemoryLabel label) : dynamic_array(label) { assign_external(foreign, foreign + count); }

    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
        {
            clear();
            assign(other.begin(), other.end());
        }
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            release();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }
    ~dynamic_array() { release(); }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kExternalBit; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kExternalBit) == 0; }
    MemoryLabel get_memory_label() const { return m_Label; }
    // An array without storage takes the label (a read fills it under the
    // reader's); one with storage keeps its own. True when taken.
    bool set_memory_label(MemoryLabel label)
    {
        if (m_Data != nullptr)
            return false;
        m_Label = label;
        return true;
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& front() const { return m_Data[0]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // False when the memory could not be had.
    bool reserve(size_t count) { return count <= capacity() || grow(count); }

    void resize(size_t count)
    {
        if (count > m_Size && !reserve(count))
            return;
        DestroyFrom(count);
        if constexpr (std::is_scalar_v<T> && !std::is_member_pointer_v<T>)
        {
            // One fill for numbers and pointers (their zero is all zero bits): a
            // byte loop through m_Size would reload it per element.
            if (m_Size < count)
                std::memset(static_cast<void*>(m_Data + m_Size), 0, (count - m_Size) * sizeof(T));
            m_Size = count;
        }
        else
        {
            while (m_Size < count)
                new (m_Data + m_Size++) T();
        }
    }

    // Sizes without filling, for bytes about to be overwritten: a block-sized
    // buffer filled first costs more than its use. False when the memory could
    // not be had.
    bool resize_uninitialized(size_t count)
    {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        if (!reserve(count))
            return false;
        m_Size = count;
        return true;
    }

    // Sizes without constructing, for elements that their writers construct in
    // place before anything reads them (jobs owning disjoint ranges, so that no
    // one thread clears them all first). False when the memory could not be had.
    bool resize_for_overwrite(size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        if (!reserve(count))
            return false;
        m_Size = count;
        return true;
    }

    // Sizes and fills only the new elements. Growth doubles unless asked to be exact
    // or the new size is already twice the capacity, so repeated small growths stay
    // amortised. False when the memory could not be had.
    bool resize_initialized(size_t count, const T& value, bool exact = false)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        if (count > capacity())
        {
            const size_t doubled = capacity() * 2;
            if (!grow(exact || count >= doubled ? count : doubled))
                return false;
        }
        if (count > m_Size)
        {
            // Filled by doubling copies rather than element by element: under
            // the sanitizers every element's store was checked on its own.
            T* first = m_Data + m_Size;
            const size_t total = count - m_Size;
            first[0] = value;
            for (size_t done = 1; done < total;)
            {
                const size_t step = done < total - done ? done : total - done;
                std::memcpy(static_cast<void*>(first + done), first, step * sizeof(T));
                done += step;
            }
        }
        m_Size = count;
        return true;
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args> T* emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            // Constructed first: the argument may refer into this array.
            T value(std::forward<Args>(args)...);
            if (!grow(m_Size == 0 ? 1 : m_Size * 2))
                return nullptr;
            return new (m_Data + m_Size++) T(std::move(value));
        }
        return new (m_Data + m_Size++) T(std::forward<Args>(args)...);
    }

    void pop_back()
    {
        if (m_Size > 0)
            m_Data[--m_Size].~T();
    }

    void clear() { DestroyFrom(0); }

    template <class It> void assign(It first, It last)
    {
        clear();
        const size_t count = static_cast<size_t>(last - first);
        if (!reserve(count))
            return;
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
    }

    // Wraps [first, last) of foreign memory; the array's own memory is released.
    void assign_external(T* first, T* last)
    {
        release();
        m_Data = first;
        m_Size = static_cast<size_t>(last - first);
        m_Capacity = m_Size | kExternalBit;
    }

private:
    static constexpr size_t kExternalBit = size_t(1) << 63;

    // Ends the elements from the index on. Bytes need no destructor calls: a loop
    // over a block-sized buffer costs seconds where each step is instrumented.
    void DestroyFrom(size_t count)
    {
        if constexpr (std::is_trivially_destructible_v<T>)
        {
            if (m_Size > count)
                m_Size = count;
        }
        else
        {
            while (m_Size > count)
                m_Data[--m_Size].~T();
        }
    }

    bool grow(size_t count)
    {
        if (count <= capacity())
            return true;
        size_t bytes;
        if (__builtin_mul_overflow(count, sizeof(T), &bytes) || count >= kExternalBit)
            return false;
        T* fresh = nullptr;
        if (!owns_data())
        {
            fresh = static_cast<T*>(MallocWithLabel(bytes, alignof(T), m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
            if (fresh == nullptr)
                return false;
            // The foreign elements stay with their owner; the array works on copies.
            for (size_t i = 0; i < m_Size; ++i)
                new (fresh + i) T(m_Data[i]);
        }
        else if constexpr (std::is_trivially_copyable_v<T>)
        {
            fresh = static_cast<T*>(ReallocWithLabel(m_Data, bytes, alignof(T), m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
            if (fresh == nullptr)
                return false;
        }
        else
        {
            fresh = static_cast<T*>(MallocWithLabel(bytes, alignof(T), m_Label, kAllocateOptionsNone, __FILE__, __LINE__));
            if (fresh == nullptr)
                return false;
            for (size_t i = 0; i < m_Size; ++i)
            {
                new (fresh + i) T(std::move(m_Data[i]));
                m_Data[i].~T();
            }
            FreeWithLabel(m_Data, m_Label);
        }
        m_Data = fresh;
        m_Capacity = count;
        return true;
    }

    void release()
    {
        if (owns_data())
        {
            clear();
            FreeWithLabel(m_Data, m_Label);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    T* m_Data;
    MemoryLabel m_Label;
    size_t m_Size;
    size_t m_Capacity;
};
