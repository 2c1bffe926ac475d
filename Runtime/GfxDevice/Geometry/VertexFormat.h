#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"

// A channel layout shared by every mesh that has it, with the device
// declarations made from it for each requested channel mask. Formats live as
// long as the cache, so holders keep plain pointers. Main thread.
class VertexFormat
{
public:
    VertexFormat(uint32_t id, const VertexChannelLayout& channels, bool useRealDevice);

    uint32_t GetID() const { return m_ID; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    const VertexChannelLayout& GetChannels() const { return m_Channels; }

    // The declaration that reads the requested channels of this layout, with the
    // additional format's streams after this format's; made by the device the
    // first time a (mask, additional format) pair is asked for.
    VertexDeclaration* GetVertexDeclaration(uint32_t requestedChannels, const VertexFormat* additional);
    // Declarations cached so far.
    size_t GetDeclarationCount() const { return m_Declarations.size(); }

private:
    struct DeclarationEntry
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };
    static_assert(sizeof(DeclarationEntry) == 16);

    VertexDeclaration* FindOrBuildDeclaration(uint32_t requestedChannels, const VertexFormat* additional);
    VertexDeclaration* BuildDeclaration(uint32_t requestedChannels, const VertexFormat* additional) const;

    uint32_t m_ID;
    uint32_t m_AvailableChannels;
    VertexChannelLayout m_Channels;
    // Sorted by key: the requested mask in the low word, the additional
    // format's id in the high word.
    dynamic_array<DeclarationEntry> m_Declarations{MemLabel::Geometry};
    // The last request as asked (before masking) and its answer; a request
    // never has all bits set.
    uint64_t m_LastRequest = ~uint64_t{0};
    VertexDeclaration* m_LastDeclaration = nullptr;
    bool m_UseRealDevice;
};

// One format per distinct 32-byte layout, in the layouts' byte order, ids from 1.
class VertexFormatCache
{
public:
    VertexFormatCache() = default;
    VertexFormatCache(const VertexFormatCache&) = delete;
    VertexFormatCache& operator=(const VertexFormatCache&) = delete;

    VertexFormat* GetVertexFormat(const VertexChannelLayout& channels);
    size_t GetFormatCount() const { return m_Formats.size(); }

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const { return ChannelLayoutLess(a, b); }
    };
    using FormatMap = std::map<VertexChannelLayout, VertexFormat, LayoutLess,
                               stl_allocator<std::pair<const VertexChannelLayout, VertexFormat>, MemLabel::Geometry>>;
    FormatMap m_Formats;
    uint32_t m_LastID = 0;
};

// The cache, made at engine initialisation (registry order 0) and destroyed at
// clean-up; null outside that span.
VertexFormatCache* GetVertexFormatCache();
// Makes or destroys the cache outside the engine's start (tests, tools).
void CreateVertexFormatCache();
void DestroyVertexFormatCache();

// A format of the default channel formats in one stream, named by its channel
// mask where it is declared and resolved once the cache exists.
class StaticVertexFormat
{
public:
    explicit StaticVertexFormat(uint32_t channelMask);
    StaticVertexFormat(const StaticVertexFormat&) = delete;
    StaticVertexFormat& operator=(const StaticVertexFormat&) = delete;

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // Null until InitializeAll ran.
    VertexFormat* GetVertexFormat() const { return m_Format; }

    // Resolves every declared static format, in declaration order, through the
    // cache (which must exist). Called once at graphics start.
    static void InitializeAll();
    // Back to unresolved, for a cache that goes away.
    static void ResetAll();

private:
    uint32_t m_ChannelMask;
    VertexFormat* m_Format = nullptr;
};

// The system's static formats: position, colour and uv (13) for the built-in
// users and sprites, with a normal (15), the sprite layouts with tangent (141,
// 143), the full layout (159) and the normal alone (2), the extra normal
// stream appended to a mesh's streams.
namespace StaticVertexFormats
{
StaticVertexFormat& Get(uint32_t channelMask);
// The 14 declared formats, in declaration order.
int32_t GetCount();
StaticVertexFormat& GetAt(int32_t index);
} // namespace StaticVertexFormats
