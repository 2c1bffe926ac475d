/*
 * Binds textures with matching sampler states and avoids repeating work at two levels.
 * SetMetalTextures skips slots that already hold the requested identifier, and BindMetalTexture
 * looks up the record and gets its sampler from the cache, which creates a state on the first use
 * of a key. SetMetalTextureParams edits the record fields that form this key, so changed settings
 * lead to another cache entry at the next lookup.
 */
#include "Runtime/GfxDevice/metal/MetalSamplers.h"

#include <algorithm>
#include <string>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogAssert.h"

void MetalSamplerCache::Clear()
{
    for (auto& entry : m_States)
        MTLRelease(entry.second);
    m_States.clear();
}

MTLSamplerState* GetMetalSamplerState(MetalSamplerCache& cache, const MetalTextureRecord& record)
{
    // The key holds the raw bytes, before clamping: filter modes 2 and 3 give two entries with
    // identical filtering.
    const std::array<uint8_t, 4> key = {record.filterMode, record.wrapMode, record.anisoLevel, record.flags};
    const auto found = cache.m_States.find(key);
    MTLSamplerState* state = found != cache.m_States.end() ? found->second : nullptr;
    if (state == nullptr)
    {
        const int32_t filter = std::min<int32_t>(record.filterMode, 2);
        const int32_t wrap = std::min<int32_t>(record.wrapMode, 1);
        auto* descriptor = static_cast<MTLSamplerDescriptor*>(cache.m_Classes.samplerDescriptor->New());
        // Mode 0 is nearest throughout, mode 1 is linear within a level and nearest between
        // levels, and mode 2 is linear in both.
        descriptor->minFilter = filter == 0 ? 0 : 1;
        descriptor->magFilter = descriptor->minFilter;
        descriptor->mipFilter = filter == 2 ? 2 : 1;
        // Metal accepts 1 to 16 here, so 0 leaves the descriptor's default and 20 becomes 16.
        if (record.anisoLevel != 0)
            descriptor->maxAnisotropy = std::min<uint64_t>(record.anisoLevel, 16);
        // Metal's address mode 2 is repeat and 0 is clamp to edge, so wrap mode 0 repeats and the
        // others clamp.
        const uint32_t address = wrap == 0 ? 2 : 0;
        descriptor->rAddressMode = address;
        descriptor->tAddressMode = address;
        descriptor->sAddressMode = address;
        descriptor->label = "Sampler_flt" + std::to_string(record.filterMode) + "_wrap" + std::to_string(record.wrapMode);
        state = cache.m_Device->newSamplerStateWithDescriptor(descriptor);
        descriptor->release();
        cache.m_States.emplace(key, state);
    }
    // The cache keeps its own reference; this extra pair lets the caller's pointer survive a Clear
    // until the pool drains.
    MTLRetain(state);
    if (state != nullptr)
        state->autorelease();
    return state;
}

void SetMetalTextureParams(MetalTextureTable& table, TextureID id, int32_t filterMode, int32_t wrapMode, int32_t anisoLevel,
                           bool hasMipmaps)
{
    MetalTextureRecord* record = table.FindRecord(id);
    if (record == nullptr)
        return;
    record->filterMode = static_cast<uint8_t>(filterMode);
    record->wrapMode = static_cast<uint8_t>(wrapMode);
    record->anisoLevel = static_cast<uint8_t>(anisoLevel);
    // Only bit 0 changes: flags of 6 become 7 with mipmaps and stay 6 without.
    record->flags = static_cast<uint8_t>((record->flags & ~1u) | (hasMipmaps ? 1u : 0u));
}

bool BindMetalTexture(MetalSamplerCache& cache, const MetalTextureTable& table, MetalCommandState& state, int32_t stage,
                      int32_t textureIndex, int32_t samplerIndex, TextureID id)
{
    const MetalTextureRecord* record = table.FindRecord(id);
    if (record == nullptr)
        return false;
    MTLSamplerState* sampler = GetMetalSamplerState(cache, *record);
    const uint64_t texture = static_cast<uint64_t>(textureIndex), samplerSlot = static_cast<uint64_t>(samplerIndex);
    if (stage == 2 && state.renderEncoder != nullptr)
    {
        state.renderEncoder->setFragmentTexture_atIndex(record->texture, texture);
        state.renderEncoder->setFragmentSamplerState_atIndex(sampler, samplerSlot);
    }
    else if (stage == 1 && state.renderEncoder != nullptr)
    {
        state.renderEncoder->setVertexTexture_atIndex(record->texture, texture);
        state.renderEncoder->setVertexSamplerState_atIndex(sampler, samplerSlot);
    }
    else if (stage == 0 && state.computeEncoder != nullptr)
    {
        state.computeEncoder->setTexture_atIndex(record->texture, texture);
        state.computeEncoder->setSamplerState_atIndex(sampler, texture);
    }
    return true;
}

void SetMetalTextures(MetalBoundTextures& bound, MetalSamplerCache& cache, const MetalTextureTable& table, MetalCommandState& state,
                      int32_t stage, int32_t count, const MetalTextureBinding* bindings)
{
    // The stage selects the row of bound.ids, so it is checked before any entry is touched.
    if (stage < 0 || stage >= MetalBoundTextures::kStages)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const MetalTextureBinding& binding = bindings[i];
        if (binding.textureIndex < 0 || binding.textureIndex >= MetalBoundTextures::kIndices)
        {
            PrintConsole("Metal: texture index %d is out of range\n", binding.textureIndex);
            continue;
        }
        TextureID& entry = bound.ids[stage][binding.textureIndex];
        // The flag is read but not cleared here; while it stays set, every valid binding is sent
        // again.
        if (!bound.dirty && entry == binding.texture)
            continue;
        // An identifier without a record leaves the old entry in place, so the same request is
        // tried again on the next call.
        if (BindMetalTexture(cache, table, state, stage, binding.textureIndex, binding.samplerIndex, binding.texture))
            entry = binding.texture;
    }
}
