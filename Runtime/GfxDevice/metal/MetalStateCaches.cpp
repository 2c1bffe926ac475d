/*
 * Translates the engine's blend, compare and vertex format values to Metal's and builds pipeline
 * and depth-stencil objects on first use, keeping them in maps. A lookup turns the caller's key
 * into bytes, or takes the kernel function's address, and returns the stored object on a hit; on a
 * miss it fills a descriptor, asks the device for the object and stores the result. Render and
 * depth-stencil keys hold the addresses of programs and interned states, not their contents. A
 * render pipeline must therefore be forgotten before its program's address can come to mean
 * another program.
 */
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include <string>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Engine blend factor → platform factor (zero, one, source colour 2, one minus
// source colour 3, source alpha 4, one minus source alpha 5, destination
// colour 6, one minus destination colour 7, destination alpha 8, one minus
// destination alpha 9, source alpha saturated 10).
constexpr uint32_t kBlendFactors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
// Platform compares: never 0, less 1, equal 2, less-equal 3, greater 4,
// not-equal 5, greater-equal 6, always 7.
constexpr uint32_t kStencilCompares[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
// Less and greater trade places against the stencil table, equality and the two constants stay:
// value 2 gives 4 (greater) here but 1 (less) there, and value 4 gives 6 instead of 3.
constexpr uint32_t kDepthCompares[9] = {7, 0, 4, 2, 6, 1, 5, 3, 7};

// The write mask is part of the test because the mask is set only where blending is on. A target
// of one and zero with mask 7 is thus not an identity and goes through the blending branch, which
// applies the mask.
bool IsIdentityBlend(const GfxBlendTarget& target)
{
    return target.srcColor == 1 && target.dstColor == 0 && target.srcAlpha == 1 && target.dstAlpha == 0 && target.colorOp == 0 &&
           target.alphaOp == 0 && target.writeMask == 15;
}

template <class T> T* Make(const MTLClassHandle* handle)
{
    return static_cast<T*>(handle->New());
}
} // namespace

// Clears with memset so that padding bytes are zero too. The cache compares them, and stray
// padding would make two equal keys miss each other.
MetalPipelineKey MakeMetalPipelineKey()
{
    MetalPipelineKey key;
    std::memset(&key, 0, sizeof(key));
    return key;
}

DepthStencilKey MakeDepthStencilKey()
{
    DepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    return key;
}

// A factor past the table becomes 0, Metal's zero factor. Within it the numbering differs from
// Metal's: factor 5 becomes 4, source alpha.
uint32_t MetalBlendFactor(uint8_t factor)
{
    return factor < 11 ? kBlendFactors[factor] : 0;
}

uint32_t MetalBlendOperation(uint8_t operation)
{
    return operation <= 4 ? operation : 0;
}

// A value of 9 or more compares as always, the same as 0 and 8.
uint32_t MetalStencilCompare(uint8_t compare)
{
    return compare < 9 ? kStencilCompares[compare] : 7;
}

uint32_t MetalDepthCompare(uint8_t compare)
{
    return compare < 9 ? kDepthCompares[compare] : 7;
}

uint32_t MetalVertexFormat(uint8_t format, uint8_t dimension)
{
    switch (format)
    {
    case 0: // float, float2, float3, float4
        // Metal numbers the float formats 28 to 31, so dimension 3 gives 30.
        return dimension >= 1 && dimension <= 4 ? 27u + dimension : 0u;
    case 1: // half2, half3, half4
        // The half formats run from 25 to 27 and start at two components; a single half yields the
        // invalid format.
        return dimension >= 2 && dimension <= 4 ? 23u + dimension : 0u;
    case 2: // uchar4 normalized
        return 9;
    case 3: // uchar2, uchar3, uchar4
        // Two to four bytes give 1 to 3; one byte alone is invalid.
        return dimension >= 2 && dimension <= 4 ? dimension - 1u : 0u;
    default:
        return 0;
    }
}

MetalStateCaches::MetalStateCaches(MTLDevice* device, const MetalClasses& classes) : m_Device(device), m_Classes(classes)
{
}

MetalStateCaches::~MetalStateCaches()
{
    for (auto& entry : m_Pipelines)
        MTLRelease(entry.second);
    // Compute entries own both sides: the function was retained when it became the key, so it is
    // released along with its pipeline.
    for (auto& entry : m_ComputePipelines)
    {
        MTLRelease(entry.first);
        MTLRelease(entry.second);
    }
    for (auto& entry : m_DepthStencils)
        MTLRelease(entry.second);
}

// Neither colorCount nor defaultAttribute is part of the key, and a hit returns before either is
// read. Calls with equal keys must therefore pass equal values, or they get the state built from
// the first call's.
MTLRenderPipelineState* MetalStateCaches::GetRenderPipelineState(const MetalPipelineKey& key, int32_t colorCount,
                                                                 ChannelInfo defaultAttribute)
{
    const Bytes<MetalPipelineKey> bytes = ToBytes(key);
    const auto found = m_Pipelines.find(bytes);
    if (found != m_Pipelines.end())
        return found->second;

    auto* descriptor = Make<MTLRenderPipelineDescriptor>(m_Classes.renderPipelineDescriptor);
    descriptor->depthAttachmentPixelFormat = static_cast<uint32_t>(key.depthFormat);
    descriptor->stencilAttachmentPixelFormat = static_cast<uint32_t>(key.stencilFormat);
    descriptor->sampleCount = static_cast<uint64_t>(key.sampleCount);
    // Bit 1 of the blend flags asks for alpha to coverage, which is considered only with more than
    // one sample.
    if (key.sampleCount > 1 && key.blendState != nullptr)
        descriptor->alphaToCoverageEnabled = (key.blendState->flags & 2u) != 0;
    for (int32_t i = 0; i < colorCount && i < 8; ++i)
    {
        // Each slot is filled in a temporary attachment object whose value is then copied into the
        // descriptor, so the temporary can be released at the end of the pass.
        auto* attachment = Make<MTLRenderPipelineColorAttachmentDescriptor>(m_Classes.renderPipelineColorAttachmentDescriptor);
        MTLRenderPipelineColorAttachment& color = attachment->value;
        color.pixelFormat = static_cast<uint32_t>(key.colorFormats[i]);
        if (key.blendState != nullptr && color.pixelFormat != 0)
        {
            // Bit 0 of the flags selects separate blending per target; without it target 0 serves
            // every colour attachment.
            const GfxBlendTarget& target = key.blendState->targets[(key.blendState->flags & 1u) != 0 ? i : 0];
            // An identity target leaves the attachment's initial factors and mask alone, which
            // loses nothing because its own mask is 15.
            color.blendingEnabled = !IsIdentityBlend(target);
            if (color.blendingEnabled)
            {
                color.rgbBlendOperation = MetalBlendOperation(target.colorOp);
                color.alphaBlendOperation = MetalBlendOperation(target.alphaOp);
                color.sourceRGBBlendFactor = MetalBlendFactor(target.srcColor);
                color.destinationRGBBlendFactor = MetalBlendFactor(target.dstColor);
                color.sourceAlphaBlendFactor = MetalBlendFactor(target.srcAlpha);
                color.destinationAlphaBlendFactor = MetalBlendFactor(target.dstAlpha);
                color.writeMask = target.writeMask;
            }
        }
        descriptor->colorAttachments[i] = color;
        attachment->release();
    }
    if (key.vertexProgram != nullptr)
        descriptor->setVertexFunction(key.vertexProgram->function);
    if (key.fragmentProgram != nullptr)
    {
        descriptor->setFragmentFunction(key.fragmentProgram->function);
        descriptor->label = key.fragmentProgram->label;
    }

    auto* vertexDescriptor = Make<MTLVertexDescriptor>(m_Classes.vertexDescriptor);
    bool streamUsed[5] = {};
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((key.channelMask & (1u << channel)) == 0)
            continue;
        // A missing layout, or a channel with dimension 0, falls back to the default word, so a
        // channel in the mask is still fed when the mesh has no data for it.
        ChannelInfo word = key.channelLayout != nullptr ? key.channelLayout[channel] : ChannelInfo{};
        if (word.dimension == 0)
            word = defaultAttribute;
        // The vertex program maps the channel to an attribute index. A negative index, or no
        // program, means that the channel has no place in the shader and is skipped.
        const int32_t attribute = key.vertexProgram != nullptr ? key.vertexProgram->m_VertexInputs[channel] : -1;
        if (attribute < 0 || attribute >= MTLVertexDescriptor::kMaxAttributes)
            continue;
        MTLVertexDescriptor::Attribute& entry = vertexDescriptor->attributes[attribute];
        entry.format = MetalVertexFormat(word.format, word.dimension);
        entry.offset = word.offset;
        // Vertex streams follow one another from the first vertex buffer index: with a first index
        // of 3, stream 1 is read from buffer 4.
        entry.bufferIndex = static_cast<uint64_t>(key.firstVertexBufferIndex + word.stream);
        if (word.stream < 5)
            streamUsed[word.stream] = true;
    }
    // Streams 0 to 3 take their stride from the key and advance once per vertex. A stream no
    // attribute reads, or one with stride 0, gets no layout.
    for (int32_t stream = 0; stream < 4; ++stream)
        if (streamUsed[stream] && key.streamStrides[stream] != 0)
        {
            MTLVertexDescriptor::Layout& layout = vertexDescriptor->layouts[key.firstVertexBufferIndex + stream];
            layout.stride = key.streamStrides[stream];
            layout.stepFunction = 1;
            layout.stepRate = 1;
        }
    // Stream 4 carries the default attribute. Its step function is constant, which Metal pairs
    // with a step rate of 0, so every vertex reads the same 16 bytes, the size of a float4.
    if (streamUsed[4])
    {
        MTLVertexDescriptor::Layout& layout = vertexDescriptor->layouts[key.firstVertexBufferIndex + 4];
        layout.stride = 16;
        layout.stepFunction = 0;
        layout.stepRate = 0;
    }
    descriptor->setVertexDescriptor(vertexDescriptor);
    vertexDescriptor->release();

    NSError* error = nullptr;
    MTLRenderPipelineState* state = m_Device->newRenderPipelineStateWithDescriptor_error(descriptor, &error);
    if (error != nullptr)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
    descriptor->release();
    m_Pipelines.emplace(bytes, state);
    return state;
}

MTLComputePipelineState* MetalStateCaches::GetComputePipelineState(MTLFunction* function)
{
    const auto found = m_ComputePipelines.find(function);
    if (found != m_ComputePipelines.end())
        return found->second;
    auto* descriptor = Make<MTLComputePipelineDescriptor>(m_Classes.computePipelineDescriptor);
    descriptor->setComputeFunction(function);
    NSError* error = nullptr;
    MTLComputePipelineState* state = m_Device->newComputePipelineStateWithDescriptor_error(descriptor, &error);
    if (error != nullptr)
        PrintConsole("Metal: Error creating compute pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
    descriptor->release();
    // The function is retained as long as it is a key; otherwise its address could be reused by a
    // new function, which would then find the old pipeline.
    m_ComputePipelines.emplace(MTLRetain(function), state);
    return state;
}

MTLDepthStencilState* MetalStateCaches::GetDepthStencilState(const DepthStencilKey& key, bool systemVersion81)
{
    const Bytes<DepthStencilKey> bytes = ToBytes(key);
    const auto found = m_DepthStencils.find(bytes);
    if (found != m_DepthStencils.end())
        return found->second;

    MTLStencilDescriptor* front = nullptr;
    MTLStencilDescriptor* back = nullptr;
    // Both a stencil state and the hasStencil flag are needed. Without either, both faces stay
    // null and the descriptor is given no stencil.
    if (key.stencil != nullptr && key.hasStencil != 0)
    {
        const GfxStencilState& stencil = *key.stencil;
        const auto makeFace = [&](uint8_t compare, uint8_t fail, uint8_t depthFail, uint8_t pass)
        {
            auto* face = Make<MTLStencilDescriptor>(m_Classes.stencilDescriptor);
            face->stencilCompareFunction = MetalStencilCompare(compare);
            face->stencilFailureOperation = fail;
            face->depthFailureOperation = depthFail;
            face->depthStencilPassOperation = pass;
            face->readMask = stencil.readMask;
            face->writeMask = stencil.writeMask;
            return face;
        };
        // A compare of 0 marks a face as unused, so it never reaches the translation that would
        // turn 0 into always.
        if (stencil.frontCompare != 0)
            front = makeFace(stencil.frontCompare, stencil.frontFail, stencil.frontDepthFail, stencil.frontPass);
        if (stencil.backCompare != 0)
            back = makeFace(stencil.backCompare, stencil.backFail, stencil.backDepthFail, stencil.backPass);
    }
    auto* descriptor = Make<MTLDepthStencilDescriptor>(m_Classes.depthStencilDescriptor);
    // Without a depth state the compare value 0 translates to always, so the depth test passes
    // everything. Writing needs a depth surface as well as a state that asks for it.
    descriptor->depthCompareFunction = MetalDepthCompare(key.depth != nullptr ? key.depth->compare : 0);
    descriptor->depthWriteEnabled = key.hasDepth != 0 && key.depth != nullptr && key.depth->write != 0;
    // An inverted projection flips the winding, so on the older system the back settings go to the
    // front face and the reverse.
    const bool swap = !systemVersion81 && key.invertProjection != 0;
    descriptor->setFrontFaceStencil(swap ? back : front);
    descriptor->setBackFaceStencil(swap ? front : back);
    MTLRelease(front);
    MTLRelease(back);
    // The number is the cache size before insertion, so the first state is labelled DepthState_#0.
    descriptor->label = "DepthState_#" + std::to_string(m_DepthStencils.size());
    MTLDepthStencilState* state = m_Device->newDepthStencilStateWithDescriptor(descriptor);
    descriptor->release();
    m_DepthStencils.emplace(bytes, state);
    return state;
}

void MetalStateCaches::ForgetComputePipeline(const MTLComputePipelineState* pipeline)
{
    // The pipeline is the value, not the key, so the whole map is walked, and the walk goes on
    // after a match because several functions may lead to the same pipeline.
    for (auto entry = m_ComputePipelines.begin(); entry != m_ComputePipelines.end();)
    {
        if (entry->second != pipeline)
        {
            ++entry;
            continue;
        }
        MTLRelease(entry->first);
        MTLRelease(entry->second);
        // Erasing yields the next entry, so the loop must not advance again; the references were
        // dropped first, while the entry could still be read.
        entry = m_ComputePipelines.erase(entry);
    }
}

// Must run before the program is destroyed and its address can be reused: a new program at that
// address would match the old key bytes and be given the old pipeline.
void MetalStateCaches::ForgetProgram(const GpuProgramMetal* program)
{
    for (auto entry = m_Pipelines.begin(); entry != m_Pipelines.end();)
    {
        MetalPipelineKey key;
        // The stored key is a plain byte array without the alignment of the record, so it is
        // copied out before its pointers are read.
        std::memcpy(&key, entry->first.data(), sizeof(key));
        if (key.vertexProgram == program || key.fragmentProgram == program)
        {
            MTLRelease(entry->second);
            entry = m_Pipelines.erase(entry);
        }
        else
            ++entry;
    }
}
