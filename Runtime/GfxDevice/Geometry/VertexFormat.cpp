#include "Runtime/GfxDevice/Geometry/VertexFormat.h"

#include <algorithm>
#include <tuple>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// The record of the cache's static object: where it lives once made, how it
// is allocated and the names it is listed under.
struct VertexFormatCacheStatic
{
    VertexFormatCache* object;
    MemoryLabel label;
    uint32_t alignment;
    char groupName[32];
    char name[32];
};
constinit VertexFormatCacheStatic s_VertexFormatCacheStatic = {nullptr, MemLabel::Default, 16, "Managers", "MeshVertexFormatManager"};

void CreateVertexFormatCacheEntry(void*)
{
    CreateVertexFormatCache();
}

void DestroyVertexFormatCacheEntry(void*)
{
    DestroyVertexFormatCache();
}

const InitCleanupRegistration s_VertexFormatCacheRegistration(CreateVertexFormatCacheEntry, DestroyVertexFormatCacheEntry, 0);

// The static formats, appended as they are constructed; the table is
// constant-initialised, so construction order across files does not matter.
constexpr int32_t kMaxStaticVertexFormats = 32;
constinit StaticVertexFormat* s_StaticVertexFormats[kMaxStaticVertexFormats] = {};
constinit int32_t s_StaticVertexFormatCount = 0;

} // namespace

VertexFormat::VertexFormat(uint32_t id, const VertexChannelLayout& channels, bool useRealDevice)
    : m_ID(id), m_AvailableChannels(::GetAvailableChannels(channels)), m_Channels(channels), m_UseRealDevice(useRealDevice)
{
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t requestedChannels, const VertexFormat* additional)
{
    // The same request as the last one (a run of draws of one mesh and pass)
    // answers without the search; the device's required channels do not
    // change while rendering runs.
    const uint64_t request = requestedChannels | (additional != nullptr ? static_cast<uint64_t>(additional->m_ID) << 32 : 0);
    if (request == m_LastRequest)
        return m_LastDeclaration;
    VertexDeclaration* declaration = FindOrBuildDeclaration(requestedChannels, additional);
    m_LastRequest = request;
    m_LastDeclaration = declaration;
    return declaration;
}

VertexDeclaration* VertexFormat::FindOrBuildDeclaration(uint32_t requestedChannels, const VertexFormat* additional)
{
    const uint32_t requested = requestedChannels & (m_AvailableChannels | GetRequiredVertexChannels() | kShaderChannelsTexCoords);
    uint64_t key = requested;
    if (additional != nullptr)
        key |= static_cast<uint64_t>(additional->m_ID) << 32;

    DeclarationEntry* first = m_Declarations.begin();
    DeclarationEntry* last = m_Declarations.end();
    DeclarationEntry* found =
        std::lower_bound(first, last, key, [](const DeclarationEntry& entry, uint64_t value) { return entry.key < value; });
    if (found != last && found->key == key)
        return found->declaration;

    const size_t position = static_cast<size_t>(found - first);
    VertexDeclaration* declaration = BuildDeclaration(requested, additional);
    const size_t count = m_Declarations.size();
    if (!m_Declarations.resize_initialized(count + 1, DeclarationEntry{0, nullptr}))
        return declaration;
    DeclarationEntry* entries = m_Declarations.data();
    std::memmove(entries + position + 1, entries + position, (count - position) * sizeof(DeclarationEntry));
    entries[position] = {key, declaration};
    return declaration;
}

VertexDeclaration* VertexFormat::BuildDeclaration(uint32_t requestedChannels, const VertexFormat* additional) const
{
    // The additional format's channels come first where present, their streams
    // numbered after this format's; the landed layout rule does the rest.
    VertexChannelLayout combined = m_Channels;
    if (additional != nullptr)
    {
        const uint8_t streamBase = static_cast<uint8_t>(GetLayoutStreamCount(m_Channels));
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        {
            ChannelInfo info = additional->m_Channels.channels[channel];
            if (info.dimension == 0)
                continue;
            info.stream = static_cast<uint8_t>(info.stream + streamBase);
            combined.channels[channel] = info;
        }
    }
    const VertexChannelLayout layout = BuildDeclarationLayout(combined, requestedChannels);
    GfxDevice& device = m_UseRealDevice ? GetRealGfxDevice() : GetGfxDevice();
    return device.GetVertexDeclaration(layout);
}

VertexFormat* VertexFormatCache::GetVertexFormat(const VertexChannelLayout& channels)
{
    auto found = m_Formats.find(channels);
    if (found != m_Formats.end())
        return &found->second;
    auto inserted =
        m_Formats.emplace(std::piecewise_construct, std::forward_as_tuple(channels), std::forward_as_tuple(m_LastID + 1, channels, false));
    ++m_LastID;
    return &inserted.first->second;
}

VertexFormatCache* GetVertexFormatCache()
{
    return s_VertexFormatCacheStatic.object;
}

void CreateVertexFormatCache()
{
    if (s_VertexFormatCacheStatic.object == nullptr)
        s_VertexFormatCacheStatic.object = KORVA_NEW(VertexFormatCache, s_VertexFormatCacheStatic.label);
}

void DestroyVertexFormatCache()
{
    StaticVertexFormat::ResetAll();
    KORVA_DELETE(s_VertexFormatCacheStatic.object, s_VertexFormatCacheStatic.label);
    s_VertexFormatCacheStatic.object = nullptr;
}

StaticVertexFormat::StaticVertexFormat(uint32_t channelMask) : m_ChannelMask(channelMask)
{
    KORVA_ASSERT(s_StaticVertexFormatCount < kMaxStaticVertexFormats);
    if (s_StaticVertexFormatCount < kMaxStaticVertexFormats)
        s_StaticVertexFormats[s_StaticVertexFormatCount++] = this;
}

void StaticVertexFormat::InitializeAll()
{
    VertexFormatCache* cache = GetVertexFormatCache();
    KORVA_ASSERT(cache != nullptr);
    if (cache == nullptr)
        return;
    for (int32_t i = 0; i < s_StaticVertexFormatCount; ++i)
    {
        StaticVertexFormat& format = *s_StaticVertexFormats[i];
        VertexChannelLayout layout;
        BuildSingleStreamChannels(format.m_ChannelMask, kDefaultChannelFormats, layout);
        format.m_Format = cache->GetVertexFormat(layout);
    }
}

void StaticVertexFormat::ResetAll()
{
    for (int32_t i = 0; i < s_StaticVertexFormatCount; ++i)
        s_StaticVertexFormats[i]->m_Format = nullptr;
}

namespace
{
// Declared in the order their users were: the seven built-in users of
// position, colour and uv and the sprite unit's, then the two with a normal,
// the sprite layouts with tangent, the full layout and the normal stream.
StaticVertexFormat s_StaticFormatTable[] = {
    StaticVertexFormat(13),  StaticVertexFormat(13),  StaticVertexFormat(13),  StaticVertexFormat(13), StaticVertexFormat(13),
    StaticVertexFormat(13),  StaticVertexFormat(13),  StaticVertexFormat(13),  StaticVertexFormat(15), StaticVertexFormat(15),
    StaticVertexFormat(141), StaticVertexFormat(143), StaticVertexFormat(159), StaticVertexFormat(2),
};
} // namespace

namespace StaticVertexFormats
{
StaticVertexFormat& Get(uint32_t channelMask)
{
    for (StaticVertexFormat& format : s_StaticFormatTable)
    {
        if (format.GetChannelMask() == channelMask)
            return format;
    }
    KORVA_ASSERT(false);
    return s_StaticFormatTable[0];
}

int32_t GetCount()
{
    return static_cast<int32_t>(sizeof(s_StaticFormatTable) / sizeof(s_StaticFormatTable[0]));
}

StaticVertexFormat& GetAt(int32_t index)
{
    return s_StaticFormatTable[index];
}
} // namespace StaticVertexFormats
