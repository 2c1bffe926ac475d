/*
 * Records Metal-style commands and runs them on a CPU thread that plays the GPU. Encoder calls are
 * traced, checked and turned into closures in their command buffer; the device's thread runs a
 * buffer once it is committed and has reached the front of the enqueue order. Closures hold plain
 * pointers, and the command buffer's retains keep those objects alive until the buffer itself
 * dies. The buffer's mutex guards its status and handlers, the device's mutex guards the order of
 * buffers, and the device's lock is taken first where both are needed. Refused creations return
 * nullptr.
 */
#include "Platform/Metal/MetalDevice.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MetalShaderReader.h"
#include "Platform/Metal/MslEntry.h"

namespace
{
std::string Number(uint64_t value)
{
    return std::to_string(value);
}

std::string OriginText(const MTLOrigin& origin)
{
    return "(" + Number(origin.x) + "," + Number(origin.y) + "," + Number(origin.z) + ")";
}

std::string SizeText(const MTLSize& size)
{
    return "(" + Number(size.width) + "x" + Number(size.height) + "x" + Number(size.depth) + ")";
}

// Vertex formats the platform defines: 1 to 52.
bool ValidVertexFormat(uint32_t format)
{
    return format >= 1 && format <= 52;
}

// This does not tell colour formats from depth or stencil ones; the pipeline's colour check
// excludes those itself.
bool RenderablePixelFormat(uint32_t format)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
    return info.valid && info.renderable;
}

// A snapshot of an attachment for the GPU thread; holds its textures.
struct AttachmentWork
{
    // Plain pointers: the render encoder's constructor has the command buffer retain both
    // textures, which covers the load work as well as the later store work.
    MTLTexture* texture = nullptr;
    MTLTexture* resolveTexture = nullptr;
    uint64_t level = 0, slice = 0, resolveLevel = 0, resolveSlice = 0;
    uint32_t loadAction = 0, storeAction = 0;
    // Snapshot leaves the clear values at their defaults. The encoder's constructor fills in the
    // one that fits the attachment: colour, depth or stencil.
    MTLClearColor color;
    double depth = 1.0;
    uint32_t stencil = 0;
};

// Copies the fields so that queued work does not depend on the descriptor, which the caller may
// change or drop once the encoder exists.
AttachmentWork Snapshot(const MTLRenderPassAttachmentDescriptor& attachment)
{
    AttachmentWork work;
    work.texture = attachment.texture;
    work.resolveTexture = attachment.resolveTexture;
    work.level = attachment.level;
    // A 3D texture is addressed by depth plane, so the plane takes the place of the slice:
    // depthPlane 5 with slice 0 gives slice 5. For other types, and for an empty attachment, the
    // slice is used as given.
    work.slice =
        attachment.texture != nullptr && attachment.texture->textureType() == MTLTextureType3D ? attachment.depthPlane : attachment.slice;
    work.resolveLevel = attachment.resolveLevel;
    // The resolve target follows the same rule by its own type, whatever the type of the source
    // texture.
    work.resolveSlice = attachment.resolveTexture != nullptr && attachment.resolveTexture->textureType() == MTLTextureType3D
                            ? attachment.resolveDepthPlane
                            : attachment.resolveSlice;
    work.loadAction = attachment.loadAction;
    work.storeAction = attachment.storeAction;
    return work;
}

// Indexed by action number. LoadAttachment and StoreAttachment test the same numbers, so the order
// here must match them.
const char* const kLoadNames[] = {"dontcare", "load", "clear"};
const char* const kStoreNames[] = {"dontcare", "store", "resolve", "storeandresolve"};

// Action numbers come straight from the descriptor, so they are compared with the table sizes
// first; one beyond the table prints as a question mark.
std::string AttachmentText(const AttachmentWork& work)
{
    std::string text = MetalTraceObject(work.texture) + " level:" + Number(work.level) + " slice:" + Number(work.slice) +
                       " load:" + (work.loadAction < 3 ? kLoadNames[work.loadAction] : "?") +
                       " store:" + (work.storeAction < 4 ? kStoreNames[work.storeAction] : "?");
    if (work.resolveTexture != nullptr)
        text += " resolve:" + MetalTraceObject(work.resolveTexture) + " level:" + Number(work.resolveLevel) +
                " slice:" + Number(work.resolveSlice);
    return text;
}

// Kind 0 is colour, 1 is depth and 2 is stencil. Action 1 needs no work because the old contents
// simply stay in the texture.
void LoadAttachment(const AttachmentWork& work, int kind)
{
    if (work.texture == nullptr)
        return;
    if (work.loadAction == 2)
    {
        // Depth and stencil share one clear function; the two flags select the aspect, so clearing
        // one leaves the other of a combined texture alone.
        if (kind == 0)
            MetalClearTexture(*work.texture, work.level, work.slice, work.color);
        else
            MetalClearDepthStencil(*work.texture, work.level, work.slice, work.depth, kind == 1, work.stencil, kind == 2);
    }
    else if (work.loadAction == 0)
        MetalMarkTexture(*work.texture, work.level, work.slice);
}

// Action 1 does nothing here, since draws have written to the texture directly. Action 2 resolves
// and then marks the source, 3 resolves and keeps it, and 0 only marks it.
void StoreAttachment(const AttachmentWork& work)
{
    if (work.texture == nullptr)
        return;
    // The resolve reads the source texture, so it has to come before the mark that says its
    // contents are no longer wanted.
    if ((work.storeAction == 2 || work.storeAction == 3) && work.resolveTexture != nullptr)
        MetalResolveTexture(*work.texture, work.level, work.slice, *work.resolveTexture, work.resolveLevel, work.resolveSlice);
    if (work.storeAction == 0 || work.storeAction == 2)
        MetalMarkTexture(*work.texture, work.level, work.slice);
}
} // namespace

// Encoders.

MTLCommandEncoder::MTLCommandEncoder(const char* className, MTLCommandBuffer& commandBuffer)
    : MTLObject(className), m_CommandBuffer(commandBuffer)
{
}

// Gate for the encoding calls: once endEncoding has run, a call is reported and has no further
// effect. The caller must return or skip its change on false.
bool MTLCommandEncoder::CheckOpen(const char* call)
{
    if (m_Open)
        return true;
    MetalValidationError(std::string(call) + " on " + TraceName() + " after endEncoding");
    return false;
}

// The quiet test spares the name lookup and the output, but callers have already built their text
// by then.
void MTLCommandEncoder::Trace(const std::string& call)
{
    if (!IsMetalTraceQuiet())
        MetalTrace(TraceName() + " " + call);
}

void MTLCommandEncoder::endEncoding()
{
    // Traced before the check, so a refused second endEncoding still shows in the trace.
    Trace("endEncoding");
    if (!CheckOpen("endEncoding"))
        return;
    m_Open = false;
    // The order matters: Ended may still append work, and it must do so before EncoderEnded lets
    // the command buffer open another encoder. Otherwise the next encoder's work could land ahead
    // of this pass's store actions.
    Ended();
    m_CommandBuffer.EncoderEnded(this);
}

// Turns the descriptor into three things: the base state that draws are copied from, load work
// that is queued at once and so runs before the draws, and store work that is held back in m_Store
// until the encoder ends.
MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer& commandBuffer, const MTLRenderPassDescriptor& descriptor)
    : MTLCommandEncoder("MTLRenderCommandEncoder", commandBuffer)
{
    std::vector<AttachmentWork> colors;
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor& attachment = *descriptor.colorAttachments[i];
        // Empty slots are left out of this list, as they have nothing to load or store.
        if (attachment.texture == nullptr)
            continue;
        AttachmentWork work = Snapshot(attachment);
        work.color = {attachment.clearRed, attachment.clearGreen, attachment.clearBlue, attachment.clearAlpha};
        colors.push_back(work);
        Trace("color" + Number(static_cast<uint64_t>(i)) + " " + AttachmentText(work) + " clear:(" + MetalTraceFloat(work.color.red) + "," +
              MetalTraceFloat(work.color.green) + "," + MetalTraceFloat(work.color.blue) + "," + MetalTraceFloat(work.color.alpha) + ")");
    }
    m_State.encoder = TraceName();
    // Unlike the work list, the draw state keeps empty slots too, so that an index here is always
    // the attachment's slot number. With textures in slots 0 and 2, colors[1] holds a null
    // texture, while the work list has two entries.
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor& attachment = *descriptor.colorAttachments[i];
        m_State.colors[i] = {attachment.texture, attachment.level, Snapshot(attachment).slice};
    }
    m_State.depth = {descriptor.depthAttachment->texture, descriptor.depthAttachment->level, Snapshot(*descriptor.depthAttachment).slice};
    m_State.stencil = {descriptor.stencilAttachment->texture, descriptor.stencilAttachment->level,
                       Snapshot(*descriptor.stencilAttachment).slice};
    // Depth and stencil each get their own snapshot with only their own clear value set;
    // LoadAttachment picks the value by kind.
    AttachmentWork depth = Snapshot(*descriptor.depthAttachment);
    depth.depth = descriptor.depthAttachment->clearDepth;
    AttachmentWork stencil = Snapshot(*descriptor.stencilAttachment);
    stencil.stencil = descriptor.stencilAttachment->clearStencil;
    if (depth.texture != nullptr)
        Trace("depth " + AttachmentText(depth) + " clear:" + MetalTraceFloat(depth.depth));
    if (stencil.texture != nullptr)
        Trace("stencil " + AttachmentText(stencil) + " clear:" + Number(stencil.stencil));
    // The textures may be null here, as Keep ignores null. They have to be retained now, because
    // the closures below carry only pointers.
    for (const AttachmentWork* work : {&depth, &stencil})
    {
        commandBuffer.Keep(work->texture);
        commandBuffer.Keep(work->resolveTexture);
    }
    for (const AttachmentWork& work : colors)
    {
        commandBuffer.Keep(work.texture);
        commandBuffer.Keep(work.resolveTexture);
    }
    // A combined depth-stencil texture in both slots loads and stores once per aspect.
    commandBuffer.AddWork(
        [colors, depth, stencil]
        {
            for (const AttachmentWork& work : colors)
                LoadAttachment(work, 0);
            LoadAttachment(depth, 1);
            // With one texture in both slots, a stencil action of don't care is skipped: the mark
            // takes no aspect and would also hit the depth that was just loaded or cleared. A
            // stencil clear still runs, since it touches only its own aspect.
            if (stencil.texture != depth.texture || stencil.loadAction == 2)
                LoadAttachment(stencil, 2);
        });
    // The store actions run when the encoder ends.
    m_Store = [colors, depth, stencil]
    {
        for (const AttachmentWork& work : colors)
            StoreAttachment(work);
        // For a texture shared by both slots, the depth attachment's store action decides for the
        // whole texture.
        StoreAttachment(depth);
        if (stencil.texture != depth.texture)
            StoreAttachment(stencil);
    };
}

void MTLRenderCommandEncoder::Ended()
{
    // Appended last, so it runs after the draws of this pass. Moving is fine, since endEncoding
    // gets here only once per encoder.
    m_CommandBuffer.AddWork(std::move(m_Store));
}

// The maximum is inclusive, so 30 allows 31 slots, 0 to 30. Setters call this before they write to
// the fixed binding arrays; an index that got past it would write outside them.
bool MTLCommandEncoder::CheckIndex(const char* call, uint64_t index, uint64_t maximum)
{
    if (!CheckOpen(call))
        return false;
    if (index <= maximum)
        return true;
    MetalValidationError(std::string(call) + " index " + Number(index) + " above " + Number(maximum) + " on " + TraceName());
    return false;
}

// A closed encoder is reported first, so one bad call gives one error and not two.
bool MTLRenderCommandEncoder::CheckDraw(const char* call)
{
    if (!CheckOpen(call))
        return false;
    if (m_HasPipeline)
        return true;
    MetalValidationError(std::string(call) + " without a render pipeline state on " + TraceName());
    return false;
}

void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    Trace("setRenderPipelineState:" + MetalTraceObject(state));
    if (!CheckOpen("setRenderPipelineState"))
        return;
    // Setting null counts as having no pipeline, so the next draw is refused by CheckDraw instead
    // of using the previous one.
    m_HasPipeline = state != nullptr;
    // Retained at each set, since draws already recorded with an earlier pipeline still point to
    // it after it is replaced here.
    m_CommandBuffer.Keep(state);
    m_State.pipeline = state;
}

void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    Trace("setDepthStencilState:" + MetalTraceObject(state));
    if (!CheckOpen("setDepthStencilState"))
        return;
    m_CommandBuffer.Keep(state);
    // Null brings back the state without a depth test: compare function 7 is always, and depth
    // writes and stencil are off.
    m_State.depthCompare = state != nullptr ? state->depthCompareFunction : 7;
    m_State.depthWrite = state != nullptr && state->depthWriteEnabled;
    // One described face is enough to enable the stencil test; the face without a description then
    // works with default values.
    m_State.stencilEnabled = state != nullptr && (state->hasFrontStencil || state->hasBackStencil);
    m_State.front = state != nullptr && state->hasFrontStencil ? state->front : MTLStencilValues();
    m_State.back = state != nullptr && state->hasBackStencil ? state->back : MTLStencilValues();
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    Trace("setStencilReferenceValue:" + Number(value));
    if (CheckOpen("setStencilReferenceValue"))
        m_State.stencilReference = value;
}

// The buffer is retained at each bind, even if it is replaced before a draw, because copies of the
// state in recorded draws may refer to it. Null is allowed and empties the slot.
void MTLRenderCommandEncoder::setVertexBuffer_offset_atIndex(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    Trace("setVertexBuffer:" + MetalTraceObject(buffer) + " offset:" + Number(offset) + " atIndex:" + Number(index));
    if (!CheckIndex("setVertexBuffer", index, 30))
        return;
    m_CommandBuffer.Keep(buffer);
    m_State.vertex.buffers[index] = {buffer, offset};
}

void MTLRenderCommandEncoder::setFragmentBuffer_offset_atIndex(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    Trace("setFragmentBuffer:" + MetalTraceObject(buffer) + " offset:" + Number(offset) + " atIndex:" + Number(index));
    if (!CheckIndex("setFragmentBuffer", index, 30))
        return;
    m_CommandBuffer.Keep(buffer);
    m_State.fragment.buffers[index] = {buffer, offset};
}

// Moves the offset and leaves the bound buffer alone, so no further retain is needed. Draws
// recorded earlier keep their own offset: bind at 0, draw, set 256, draw, and the first draw still
// reads from 0.
void MTLRenderCommandEncoder::setVertexBufferOffset_atIndex(uint64_t offset, uint64_t index)
{
    Trace("setVertexBufferOffset:" + Number(offset) + " atIndex:" + Number(index));
    if (CheckIndex("setVertexBufferOffset", index, 30))
        m_State.vertex.buffers[index].offset = offset;
}

void MTLRenderCommandEncoder::setFragmentBufferOffset_atIndex(uint64_t offset, uint64_t index)
{
    Trace("setFragmentBufferOffset:" + Number(offset) + " atIndex:" + Number(index));
    if (CheckIndex("setFragmentBufferOffset", index, 30))
        m_State.fragment.buffers[index].offset = offset;
}

// Textures have 32 slots, 0 to 31, one more than buffers. The slot holds a pointer, so the retain
// must come with it.
void MTLRenderCommandEncoder::setVertexTexture_atIndex(MTLTexture* texture, uint64_t index)
{
    Trace("setVertexTexture:" + MetalTraceObject(texture) + " atIndex:" + Number(index));
    if (!CheckIndex("setVertexTexture", index, 31))
        return;
    m_CommandBuffer.Keep(texture);
    m_State.vertex.textures[index] = texture;
}

void MTLRenderCommandEncoder::setFragmentTexture_atIndex(MTLTexture* texture, uint64_t index)
{
    Trace("setFragmentTexture:" + MetalTraceObject(texture) + " atIndex:" + Number(index));
    if (!CheckIndex("setFragmentTexture", index, 31))
        return;
    m_CommandBuffer.Keep(texture);
    m_State.fragment.textures[index] = texture;
}

// Samplers have 16 slots. The slot gets a copy of the sampler's description, not a pointer, and
// null puts the default values back.
void MTLRenderCommandEncoder::setVertexSamplerState_atIndex(MTLSamplerState* sampler, uint64_t index)
{
    Trace("setVertexSamplerState:" + MetalTraceObject(sampler) + " atIndex:" + Number(index));
    if (!CheckIndex("setVertexSamplerState", index, 15))
        return;
    m_CommandBuffer.Keep(sampler);
    m_State.vertex.samplers[index] = sampler != nullptr ? sampler->description : MTLSamplerValues();
}

void MTLRenderCommandEncoder::setFragmentSamplerState_atIndex(MTLSamplerState* sampler, uint64_t index)
{
    Trace("setFragmentSamplerState:" + MetalTraceObject(sampler) + " atIndex:" + Number(index));
    if (!CheckIndex("setFragmentSamplerState", index, 15))
        return;
    m_CommandBuffer.Keep(sampler);
    m_State.fragment.samplers[index] = sampler != nullptr ? sampler->description : MTLSamplerValues();
}

void MTLRenderCommandEncoder::setViewport(double originX, double originY, double width, double height, double znear, double zfar)
{
    Trace("setViewport:(" + MetalTraceFloat(originX) + "," + MetalTraceFloat(originY) + "," + MetalTraceFloat(width) + "," +
          MetalTraceFloat(height) + "," + MetalTraceFloat(znear) + "," + MetalTraceFloat(zfar) + ")");
    if (CheckOpen("setViewport"))
    {
        // The state holds the viewport as an array, which cannot be assigned in one go, so the six
        // values are gathered in the order x, y, width, height, near, far and copied over.
        const double viewport[6] = {originX, originY, width, height, znear, zfar};
        std::copy(std::begin(viewport), std::end(viewport), m_State.viewport);
    }
}

void MTLRenderCommandEncoder::setScissorRect(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
{
    Trace("setScissorRect:(" + Number(x) + "," + Number(y) + "," + Number(width) + "," + Number(height) + ")");
    if (CheckOpen("setScissorRect"))
    {
        // Tells a draw that a rectangle was given. Nothing in the encoder resets it, so a scissor
        // stays in force until it is replaced or the pass ends.
        m_State.hasScissor = true;
        m_State.scissor[0] = x, m_State.scissor[1] = y, m_State.scissor[2] = width, m_State.scissor[3] = height;
    }
}

void MTLRenderCommandEncoder::setCullMode(uint32_t mode)
{
    Trace("setCullMode:" + Number(mode));
    if (CheckOpen("setCullMode"))
        m_State.cullMode = mode;
}

void MTLRenderCommandEncoder::setFrontFacingWinding(uint32_t winding)
{
    Trace("setFrontFacingWinding:" + Number(winding));
    if (CheckOpen("setFrontFacingWinding"))
        m_State.winding = winding;
}

void MTLRenderCommandEncoder::setTriangleFillMode(uint32_t mode)
{
    Trace("setTriangleFillMode:" + Number(mode));
    if (CheckOpen("setTriangleFillMode"))
        m_State.fillMode = mode;
}

void MTLRenderCommandEncoder::setDepthBias_slopeScale_clamp(float bias, float slope, float clamp)
{
    Trace("setDepthBias:" + MetalTraceFloat(bias) + " slopeScale:" + MetalTraceFloat(slope) + " clamp:" + MetalTraceFloat(clamp));
    CheckOpen("setDepthBias");
}

void MTLRenderCommandEncoder::setBlendColorRed_green_blue_alpha(float red, float green, float blue, float alpha)
{
    Trace("setBlendColor:(" + MetalTraceFloat(red) + "," + MetalTraceFloat(green) + "," + MetalTraceFloat(blue) + "," +
          MetalTraceFloat(alpha) + ")");
    if (CheckOpen("setBlendColor"))
    {
        m_State.blendColor[0] = red, m_State.blendColor[1] = green, m_State.blendColor[2] = blue, m_State.blendColor[3] = alpha;
    }
}

void MTLRenderCommandEncoder::drawPrimitives_vertexStart_vertexCount_instanceCount(uint32_t primitive, uint64_t start, uint64_t count,
                                                                                   uint64_t instances)
{
    Trace("drawPrimitives:" + Number(primitive) + " vertexStart:" + Number(start) + " vertexCount:" + Number(count) +
          " instanceCount:" + Number(instances));
    if (!CheckDraw("drawPrimitives"))
        return;
    // The draw takes a full copy of the current state. Later set calls change only m_State, so
    // they cannot reach into a draw that is already recorded.
    MetalDrawCall draw = m_State;
    draw.primitive = primitive, draw.start = start, draw.count = count, draw.instances = instances;
    AddDraw(std::move(draw));
}

// Judges a direct draw while encoding. A draw that the rasteriser refuses leaves a trace line, is
// not queued and raises no validation error, and the encoder remains usable.
void MTLRenderCommandEncoder::AddDraw(MetalDrawCall draw)
{
    const std::string refusal = MetalDrawRefusal(draw);
    if (!refusal.empty())
    {
        Trace("draw not rasterised: " + refusal);
        return;
    }
    m_CommandBuffer.AddWork([draw = std::move(draw)] { MetalExecuteDraw(draw); });
}

void MTLRenderCommandEncoder::drawIndexedPrimitives_indexCount_indexType_indexBuffer_indexBufferOffset_instanceCount(
    uint32_t primitive, uint64_t count, uint32_t indexType, MTLBuffer* indexBuffer, uint64_t offset, uint64_t instances)
{
    Trace("drawIndexedPrimitives:" + Number(primitive) + " indexCount:" + Number(count) + " indexType:" + Number(indexType) +
          " indexBuffer:" + MetalTraceObject(indexBuffer) + " indexBufferOffset:" + Number(offset) + " instanceCount:" + Number(instances));
    if (!CheckDraw("drawIndexedPrimitives"))
        return;
    // The index buffer is not part of the bound state, so no setter has retained it; the draw has
    // to do it.
    m_CommandBuffer.Keep(indexBuffer);
    MetalDrawCall draw = m_State;
    draw.primitive = primitive, draw.count = count, draw.instances = instances;
    draw.indexed = true, draw.indexType = indexType, draw.indexBuffer = indexBuffer, draw.indexOffset = offset;
    AddDraw(std::move(draw));
}

// Queues a draw whose counts are read from a buffer when the draw runs. False means that the
// arguments lie outside the buffer. A draw that is refused for other reasons gives true, as the
// call itself was valid.
bool MTLRenderCommandEncoder::AddIndirectDraw(MetalDrawCall draw, const char* call, MTLBuffer* indirectBuffer, uint64_t indirectOffset,
                                              uint64_t words)
{
    // The offset is compared with the length first, so the subtraction cannot wrap below zero.
    // With a length of 32 and an offset of 16, four words (16 bytes) fit, while five words (20
    // bytes) are refused.
    if (indirectBuffer == nullptr || indirectOffset > indirectBuffer->length() || indirectBuffer->length() - indirectOffset < words * 4)
    {
        MetalValidationError(std::string(call) + " with indirect arguments outside their buffer on " + TraceName());
        return false;
    }
    // The counts are not known yet, so this judges only the state, the bindings and the primitive.
    const std::string refusal = MetalDrawRefusal(draw);
    if (!refusal.empty())
    {
        Trace("draw not rasterised: " + refusal);
        return true;
    }
    m_CommandBuffer.Keep(indirectBuffer);
    m_CommandBuffer.AddWork(
        [draw = std::move(draw), indirectBuffer, indirectOffset, words]() mutable
        {
            uint32_t arguments[5] = {};
            // Read when the draw runs and not when it is encoded, so that earlier work in the same
            // buffer can still write the arguments. The copy also avoids reading words through a
            // pointer that may not be aligned.
            std::memcpy(arguments, indirectBuffer->Storage() + indirectOffset, static_cast<size_t>(words) * 4);
            // The stand-in draws from vertex and instance 0 only.
            if (arguments[words - 1] != 0 || (words == 5 && arguments[3] != 0))
                return;
            // Both layouts begin with the count and the instance count, followed by the first
            // vertex or first index. The plain form ends with the base instance; the indexed form
            // has the base vertex and then the base instance.
            draw.count = arguments[0];
            draw.instances = arguments[1];
            // The first index is counted in indices and has to become bytes: starting at 6 adds 12
            // bytes for 16-bit indices and 24 for 32-bit ones. It adds to the offset given at the
            // call. The closure is mutable because it changes its own copy of the draw.
            if (draw.indexed)
                draw.indexOffset += uint64_t(arguments[2]) * (draw.indexType == MTLIndexTypeUInt16 ? 2 : 4);
            else
                draw.start = arguments[2];
            MetalExecuteDraw(draw);
        });
    return true;
}

void MTLRenderCommandEncoder::drawPrimitives_indirectBuffer_indirectBufferOffset(uint32_t primitive, MTLBuffer* indirectBuffer,
                                                                                 uint64_t indirectOffset)
{
    Trace("drawPrimitives:" + Number(primitive) + " indirectBuffer:" + MetalTraceObject(indirectBuffer) +
          " indirectBufferOffset:" + Number(indirectOffset));
    if (!CheckDraw("drawPrimitives"))
        return;
    MetalDrawCall draw = m_State;
    draw.primitive = primitive;
    // Four words: vertex count, instance count, first vertex and base instance.
    AddIndirectDraw(std::move(draw), "drawPrimitives:indirectBuffer:", indirectBuffer, indirectOffset, 4);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives_indexType_indexBuffer_indexBufferOffset_indirectBuffer_indirectBufferOffset(
    uint32_t primitive, uint32_t indexType, MTLBuffer* indexBuffer, uint64_t indexOffset, MTLBuffer* indirectBuffer,
    uint64_t indirectOffset)
{
    Trace("drawIndexedPrimitives:" + Number(primitive) + " indexType:" + Number(indexType) +
          " indexBuffer:" + MetalTraceObject(indexBuffer) + " indexBufferOffset:" + Number(indexOffset) +
          " indirectBuffer:" + MetalTraceObject(indirectBuffer) + " indirectBufferOffset:" + Number(indirectOffset));
    if (!CheckDraw("drawIndexedPrimitives"))
        return;
    MetalDrawCall draw = m_State;
    draw.primitive = primitive;
    draw.indexed = true, draw.indexType = indexType, draw.indexBuffer = indexBuffer, draw.indexOffset = indexOffset;
    // Retaining after the draw has been queued is early enough, because no work runs before the
    // command buffer is committed.
    if (AddIndirectDraw(std::move(draw), "drawIndexedPrimitives:indirectBuffer:", indirectBuffer, indirectOffset, 5))
        m_CommandBuffer.Keep(indexBuffer);
}

MTLBlitCommandEncoder::MTLBlitCommandEncoder(MTLCommandBuffer& commandBuffer) : MTLCommandEncoder("MTLBlitCommandEncoder", commandBuffer)
{
}

// Copies block rows straight from one texture's storage to the other's. The formats and sample
// counts are compared while encoding, but the region is compared with the level sizes only when
// the work runs, so that error comes from the GPU thread.
void MTLBlitCommandEncoder::
    copyFromTexture_sourceSlice_sourceLevel_sourceOrigin_sourceSize_toTexture_destinationSlice_destinationLevel_destinationOrigin(
        MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
        uint64_t destinationSlice, uint64_t destinationLevel, MTLOrigin destinationOrigin)
{
    Trace("copyFromTexture:" + MetalTraceObject(source) + " sourceSlice:" + Number(sourceSlice) + " sourceLevel:" + Number(sourceLevel) +
          " sourceOrigin:" + OriginText(sourceOrigin) + " sourceSize:" + SizeText(sourceSize) +
          " toTexture:" + MetalTraceObject(destination) + " destinationSlice:" + Number(destinationSlice) +
          " destinationLevel:" + Number(destinationLevel) + " destinationOrigin:" + OriginText(destinationOrigin));
    if (!CheckOpen("copyFromTexture"))
        return;
    // The bytes are copied without conversion, so a block must have the same size and meaning on
    // both sides.
    if (source == nullptr || destination == nullptr || source->pixelFormat() != destination->pixelFormat() ||
        source->sampleCount() != destination->sampleCount())
    {
        MetalValidationError("copyFromTexture between textures of other formats or sample counts");
        return;
    }
    m_CommandBuffer.Keep(source);
    m_CommandBuffer.Keep(destination);
    m_CommandBuffer.AddWork(
        [=]
        {
            const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(source->pixelFormat());
            // Sizes are in pixels and storage is in blocks, so a partly covered block counts as a
            // whole one: 10 pixels in blocks of 4 give (10 + 3) / 4 = 3 blocks. For formats with
            // 1x1 blocks this changes nothing.
            const uint64_t blocksWide = (sourceSize.width + info.blockWidth - 1) / info.blockWidth;
            const uint64_t blocksHigh = (sourceSize.height + info.blockHeight - 1) / info.blockHeight;
            std::vector<uint8_t> staging(blocksWide * info.blockBytes * source->sampleCount() * blocksHigh *
                                         std::max<uint64_t>(1, sourceSize.depth));
            // Samples are stored with their pixel, so they widen the row: 16 pixels of 4 bytes
            // with 4 samples make 256 bytes.
            const uint64_t row = blocksWide * info.blockBytes * source->sampleCount();
            // Through the region copies, so that bounds are checked once; samples
            // travel with their pixels.
            const uint64_t samples = source->sampleCount();
            (void)samples;
            // A 3D texture keeps its planes in one storage, which is picked with slice 0; its
            // planes are reached through the z origin below.
            std::vector<uint8_t>& from = source->Storage(source->textureType() == MTLTextureType3D ? 0 : sourceSlice, sourceLevel);
            std::vector<uint8_t>& to =
                destination->Storage(destination->textureType() == MTLTextureType3D ? 0 : destinationSlice, destinationLevel);
            // The two textures, or the two levels, may differ in size, so each side steps with its
            // own row and plane length. Only the number of bytes copied per row is shared.
            const uint64_t fromRow = source->RowBytes(sourceLevel), toRow = destination->RowBytes(destinationLevel);
            const uint64_t fromPlane = fromRow * source->BlockRows(sourceLevel), toPlane = toRow * destination->BlockRows(destinationLevel);
            const uint64_t pixel = info.blockBytes * source->sampleCount();
            // Tested before the first byte is copied, so a region that fails leaves the
            // destination untouched.
            if (sourceOrigin.x + sourceSize.width > source->LevelWidth(sourceLevel) ||
                sourceOrigin.y + sourceSize.height > source->LevelHeight(sourceLevel) ||
                destinationOrigin.x + sourceSize.width > destination->LevelWidth(destinationLevel) ||
                destinationOrigin.y + sourceSize.height > destination->LevelHeight(destinationLevel))
            {
                MetalValidationError("copyFromTexture region outside a texture");
                return;
            }
            // A depth of 0 still copies one plane. Origins are divided down to blocks: in a 4x4
            // format with 8-byte blocks, origin (8, 4) starts one block row down and 8 / 4 * 8 =
            // 16 bytes in.
            for (uint64_t z = 0; z < std::max<uint64_t>(1, sourceSize.depth); ++z)
                for (uint64_t y = 0; y < blocksHigh; ++y)
                    std::memcpy(to.data() + (destinationOrigin.z + z) * toPlane + (destinationOrigin.y / info.blockHeight + y) * toRow +
                                    destinationOrigin.x / info.blockWidth * pixel,
                                from.data() + (sourceOrigin.z + z) * fromPlane + (sourceOrigin.y / info.blockHeight + y) * fromRow +
                                    sourceOrigin.x / info.blockWidth * pixel,
                                row);
        });
}

void MTLBlitCommandEncoder::
    copyFromBuffer_sourceOffset_sourceBytesPerRow_sourceBytesPerImage_sourceSize_toTexture_destinationSlice_destinationLevel_destinationOrigin(
        MTLBuffer* source, uint64_t sourceOffset, uint64_t sourceBytesPerRow, uint64_t sourceBytesPerImage, MTLSize sourceSize,
        MTLTexture* destination, uint64_t destinationSlice, uint64_t destinationLevel, MTLOrigin destinationOrigin)
{
    Trace("copyFromBuffer:" + MetalTraceObject(source) + " sourceOffset:" + Number(sourceOffset) + " sourceBytesPerRow:" +
          Number(sourceBytesPerRow) + " sourceBytesPerImage:" + Number(sourceBytesPerImage) + " sourceSize:" + SizeText(sourceSize) +
          " toTexture:" + MetalTraceObject(destination) + " destinationSlice:" + Number(destinationSlice) +
          " destinationLevel:" + Number(destinationLevel) + " destinationOrigin:" + OriginText(destinationOrigin));
    // A null source or destination ends the call after its trace line, without a validation error.
    if (!CheckOpen("copyFromBuffer") || source == nullptr || destination == nullptr)
        return;
    m_CommandBuffer.Keep(source);
    m_CommandBuffer.Keep(destination);
    m_CommandBuffer.AddWork(
        [=]
        {
            const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(destination->pixelFormat());
            const uint64_t blocksHigh = (sourceSize.height + info.blockHeight - 1) / info.blockHeight;
            // Zero bytes per image means that the images follow each other directly. With 64 bytes
            // per row, a height of 10 and blocks 4 high there are 3 block rows, so one image takes
            // 192 bytes.
            const uint64_t image = sourceBytesPerImage != 0 ? sourceBytesPerImage : sourceBytesPerRow * blocksHigh;
            // The last image counts in full, with any padding after its rows, so a buffer that
            // ends right after the last pixel of a padded image is refused.
            if (sourceOffset + image * std::max<uint64_t>(1, sourceSize.depth) > source->length())
            {
                MetalValidationError("copyFromBuffer reads past " + source->TraceName());
                return;
            }
            // The bytes per image go on as the caller gave them, zero included; the derived size
            // above serves only the range test.
            destination->replaceRegion_mipmapLevel_slice_withBytes_bytesPerRow_bytesPerImage(
                MTLRegion{destinationOrigin, sourceSize}, destinationLevel, destinationSlice, source->Storage() + sourceOffset,
                sourceBytesPerRow, sourceBytesPerImage);
        });
}

void MTLBlitCommandEncoder::
    copyFromTexture_sourceSlice_sourceLevel_sourceOrigin_sourceSize_toBuffer_destinationOffset_destinationBytesPerRow_destinationBytesPerImage(
        MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize, MTLBuffer* destination,
        uint64_t destinationOffset, uint64_t destinationBytesPerRow, uint64_t destinationBytesPerImage)
{
    Trace("copyFromTexture:" + MetalTraceObject(source) + " sourceSlice:" + Number(sourceSlice) + " sourceLevel:" + Number(sourceLevel) +
          " sourceOrigin:" + OriginText(sourceOrigin) + " sourceSize:" + SizeText(sourceSize) +
          " toBuffer:" + MetalTraceObject(destination) + " destinationOffset:" + Number(destinationOffset) +
          " destinationBytesPerRow:" + Number(destinationBytesPerRow) + " destinationBytesPerImage:" + Number(destinationBytesPerImage));
    if (!CheckOpen("copyFromTexture") || source == nullptr || destination == nullptr)
        return;
    // Multisampled sources are refused before anything is retained or queued. Only the
    // texture-to-texture copy carries samples along.
    if (source->sampleCount() > 1)
    {
        MetalValidationError("copyFromTexture:toBuffer: from multisampled " + source->TraceName());
        return;
    }
    m_CommandBuffer.Keep(source);
    m_CommandBuffer.Keep(destination);
    m_CommandBuffer.AddWork(
        [=]
        {
            const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(source->pixelFormat());
            const uint64_t blocksHigh = (sourceSize.height + info.blockHeight - 1) / info.blockHeight;
            // The same rule as for uploads: zero means tightly following images, and the size is
            // counted in block rows, not pixel rows.
            const uint64_t image = destinationBytesPerImage != 0 ? destinationBytesPerImage : destinationBytesPerRow * blocksHigh;
            // Tested before the read-back starts, so on failure the buffer keeps its old contents.
            if (destinationOffset + image * std::max<uint64_t>(1, sourceSize.depth) > destination->length())
            {
                MetalValidationError("copyFromTexture writes past " + destination->TraceName());
                return;
            }
            source->getBytes_bytesPerRow_bytesPerImage_fromRegion_mipmapLevel_slice(
                destination->Storage() + destinationOffset, destinationBytesPerRow, destinationBytesPerImage,
                MTLRegion{sourceOrigin, sourceSize}, sourceLevel, sourceSlice);
        });
}

void MTLBlitCommandEncoder::copyFromBuffer_sourceOffset_toBuffer_destinationOffset_size(MTLBuffer* source, uint64_t sourceOffset,
                                                                                        MTLBuffer* destination, uint64_t destinationOffset,
                                                                                        uint64_t size)
{
    Trace("copyFromBuffer:" + MetalTraceObject(source) + " sourceOffset:" + Number(sourceOffset) +
          " toBuffer:" + MetalTraceObject(destination) + " destinationOffset:" + Number(destinationOffset) + " size:" + Number(size));
    if (!CheckOpen("copyFromBuffer") || source == nullptr || destination == nullptr)
        return;
    // This range test runs while encoding, so a bad copy is never queued, unlike the copies with
    // textures, which are tested when they run. A range that ends exactly at the buffer's length
    // is allowed.
    if (sourceOffset + size > source->length() || destinationOffset + size > destination->length())
    {
        MetalValidationError("copyFromBuffer:toBuffer: range outside a buffer");
        return;
    }
    m_CommandBuffer.Keep(source);
    m_CommandBuffer.Keep(destination);
    // Source and destination may be one buffer with overlapping ranges, which memcpy does not
    // allow and memmove does.
    m_CommandBuffer.AddWork(
        [=] { std::memmove(destination->Storage() + destinationOffset, source->Storage() + sourceOffset, static_cast<size_t>(size)); });
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    Trace("generateMipmapsForTexture:" + MetalTraceObject(texture));
    if (!CheckOpen("generateMipmapsForTexture") || texture == nullptr)
        return;
    m_CommandBuffer.Keep(texture);
    // Queued like a copy, so the smaller levels are made from what earlier work has put into the
    // texture, not from its contents at the time of the call.
    m_CommandBuffer.AddWork([texture] { MetalGenerateMipmaps(*texture); });
}

MTLComputeCommandEncoder::MTLComputeCommandEncoder(MTLCommandBuffer& commandBuffer)
    : MTLCommandEncoder("MTLComputeCommandEncoder", commandBuffer)
{
}

void MTLComputeCommandEncoder::setComputePipelineState(MTLComputePipelineState* state)
{
    Trace("setComputePipelineState:" + MetalTraceObject(state));
    if (!CheckOpen("setComputePipelineState"))
        return;
    m_CommandBuffer.Keep(state);
    // Here the pointer itself tells whether a pipeline is set; null makes the next dispatch report
    // an error.
    m_Pipeline = state;
}

// Slots and limits match the render stages, but there is only one set of bindings. A dispatch
// takes a copy of it, so binding again later does not change dispatches already recorded.
void MTLComputeCommandEncoder::setBuffer_offset_atIndex(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    Trace("setBuffer:" + MetalTraceObject(buffer) + " offset:" + Number(offset) + " atIndex:" + Number(index));
    if (!CheckIndex("setBuffer", index, 30))
        return;
    m_CommandBuffer.Keep(buffer);
    m_Bindings.buffers[index] = {buffer, offset};
}

void MTLComputeCommandEncoder::setTexture_atIndex(MTLTexture* texture, uint64_t index)
{
    Trace("setTexture:" + MetalTraceObject(texture) + " atIndex:" + Number(index));
    if (!CheckIndex("setTexture", index, 31))
        return;
    m_CommandBuffer.Keep(texture);
    m_Bindings.textures[index] = texture;
}

void MTLComputeCommandEncoder::setSamplerState_atIndex(MTLSamplerState* sampler, uint64_t index)
{
    Trace("setSamplerState:" + MetalTraceObject(sampler) + " atIndex:" + Number(index));
    if (!CheckIndex("setSamplerState", index, 15))
        return;
    m_CommandBuffer.Keep(sampler);
    // The description is copied by value, and null resets the slot to default values.
    m_Bindings.samplers[index] = sampler != nullptr ? sampler->description : MTLSamplerValues();
}

// Checks run from the encoder's state to the pipeline to the group size, since the size limit is
// read from the pipeline. What passes is recorded with a copy of the bindings.
void MTLComputeCommandEncoder::dispatchThreadgroups_threadsPerThreadgroup(MTLSize groups, MTLSize threads)
{
    Trace("dispatchThreadgroups:" + SizeText(groups) + " threadsPerThreadgroup:" + SizeText(threads));
    if (!CheckOpen("dispatchThreadgroups"))
        return;
    if (m_Pipeline == nullptr)
    {
        MetalValidationError("dispatchThreadgroups without a compute pipeline state on " + TraceName());
        return;
    }
    // The limit applies to the whole group and is inclusive: 8x8x1 threads make 64, which a
    // maximum of 64 still accepts.
    if (threads.width * threads.height * threads.depth > m_Pipeline->maxTotalThreadsPerThreadgroup)
    {
        MetalValidationError("dispatchThreadgroups with more threads in a group than the pipeline's maximum on " + TraceName());
        return;
    }
    MetalDispatchCall dispatch;
    dispatch.encoder = TraceName();
    dispatch.pipeline = m_Pipeline;
    dispatch.bindings = m_Bindings;
    dispatch.groups = groups;
    dispatch.threads = threads;
    // As with draws, a dispatch that cannot be run is only traced and left out; it is no
    // validation error.
    const std::string refusal = MetalDispatchRefusal(dispatch);
    if (!refusal.empty())
    {
        Trace("dispatch not run: " + refusal);
        return;
    }
    m_CommandBuffer.AddWork([dispatch = std::move(dispatch)] { MetalExecuteDispatch(dispatch); });
}

// Command buffers.

MTLCommandBuffer::MTLCommandBuffer(MTLCommandQueue& queue) : MTLObject("MTLCommandBuffer"), m_Queue(queue)
{
    // The queue must outlive its command buffers, because the device is reached through it.
    m_Queue.retain();
}

// Runs on whichever thread drops the last reference, which is often the GPU thread after Execute.
// Objects kept by the buffer may therefore be destroyed there too.
MTLCommandBuffer::~MTLCommandBuffer()
{
    // Keep adds an entry for each retain, so an object bound three times is in the list three
    // times and is released three times.
    for (MTLObject* object : m_Kept)
        object->release();
    for (MTLDrawable* drawable : m_Drawables)
        drawable->release();
    m_Queue.release();
}

MTLDevice& MTLCommandBuffer::Device() const
{
    return m_Queue.Device();
}

// The status goes 0 new, 1 enqueued, 2 committed, 4 completed. The GPU thread sets the last one,
// so reads need the lock.
uint32_t MTLCommandBuffer::status() const
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status;
}

// Reserves the buffer's place in the execution order without letting it run yet. A second call, or
// one after commit, changes nothing.
void MTLCommandBuffer::enqueue()
{
    MetalTrace(TraceName() + " enqueue");
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status != 0)
            return;
        m_Status = 1;
    }
    // Called without this buffer's lock: PendingCommandBuffers takes the device's lock and then
    // this one through status(), so taking them here in the opposite order could deadlock.
    Device().Enqueued(this);
}

// Hands the buffer to the GPU thread, enqueuing it first if the caller has not done so. A commit
// with an encoder still open is refused and leaves the buffer as it was, so it can be committed
// again after endEncoding.
void MTLCommandBuffer::commit()
{
    MetalTrace(TraceName() + " commit");
    if (m_OpenEncoder != nullptr)
    {
        MetalValidationError("commit of " + TraceName() + " with " + m_OpenEncoder->TraceName() + " open");
        return;
    }
    bool enqueued;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Status >= 2)
        {
            MetalValidationError("commit of " + TraceName() + " twice");
            return;
        }
        // Only noted here, because enqueue takes the same mutex, which cannot be locked twice by
        // one thread.
        enqueued = m_Status == 1;
    }
    if (!enqueued)
        enqueue();
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // Must be set before the device is told. The GPU thread could otherwise finish the buffer
        // and set 4 first; writing 2 over that would leave waiters blocked for good.
        m_Status = 2;
    }
    Device().Committed(this);
}

void MTLCommandBuffer::waitUntilCompleted()
{
    MetalTrace(TraceName() + " waitUntilCompleted");
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An uncommitted buffer may never complete, so the call reports an error and returns instead
    // of blocking.
    if (m_Status < 2)
    {
        MetalValidationError("waitUntilCompleted on uncommitted " + TraceName());
        return;
    }
    // Completion is signalled before the handlers run, so a waiter may return while handlers are
    // still at work. A handler may itself call this, as the status is 4 by then.
    m_Completed.wait(lock, [this] { return m_Status == 4; });
}

void MTLCommandBuffer::addCompletedHandler(std::function<void(MTLCommandBuffer*)> handler)
{
    MetalTrace(TraceName() + " addCompletedHandler");
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // Handlers are accepted only before commit. Execute takes the list once, so a handler added
    // after that would never be called.
    if (m_Status >= 2)
    {
        MetalValidationError("addCompletedHandler on committed " + TraceName());
        return;
    }
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable)
{
    MetalTrace(TraceName() + " presentDrawable:" + MetalTraceObject(drawable));
    // Retained here and released in the destructor. The drawable is told about the presentation in
    // Execute, once the buffer's work has run.
    if (drawable != nullptr)
        m_Drawables.push_back(static_cast<MTLDrawable*>(MTLRetain(drawable)));
}

// Keeps the encoders of a buffer strictly one after another, so their work cannot mix. It also
// stops encoding after commit, when the GPU thread may already be walking through m_Work without a
// lock.
bool MTLCommandBuffer::CanOpenEncoder(const char* call)
{
    if (m_OpenEncoder != nullptr)
    {
        MetalValidationError(std::string(call) + " on " + TraceName() + " while " + m_OpenEncoder->TraceName() + " is open");
        return false;
    }
    if (status() >= 2)
    {
        MetalValidationError(std::string(call) + " on committed " + TraceName());
        return false;
    }
    return true;
}

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor)
{
    if (descriptor == nullptr || !CanOpenEncoder("renderCommandEncoderWithDescriptor"))
    {
        MetalTrace(TraceName() + " renderCommandEncoderWithDescriptor:" + MetalTraceObject(descriptor) + " = nil");
        return nullptr;
    }
    // The constructor already queues the load work, so it must run only after CanOpenEncoder has
    // agreed.
    auto* encoder = new MTLRenderCommandEncoder(*this, *descriptor);
    MetalTrace(TraceName() + " renderCommandEncoderWithDescriptor:" + MetalTraceObject(descriptor) + " = " + encoder->TraceName());
    m_OpenEncoder = encoder;
    // The caller does not own the encoder and has to retain it to use it beyond the current
    // autorelease pool.
    encoder->autorelease();
    return encoder;
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    if (!CanOpenEncoder("blitCommandEncoder"))
        return nullptr;
    auto* encoder = new MTLBlitCommandEncoder(*this);
    MetalTrace(TraceName() + " blitCommandEncoder = " + encoder->TraceName());
    m_OpenEncoder = encoder;
    encoder->autorelease();
    return encoder;
}

MTLComputeCommandEncoder* MTLCommandBuffer::computeCommandEncoder()
{
    // A refusal has already been reported by the check, so nil is returned without a trace line of
    // its own.
    if (!CanOpenEncoder("computeCommandEncoder"))
        return nullptr;
    auto* encoder = new MTLComputeCommandEncoder(*this);
    MetalTrace(TraceName() + " computeCommandEncoder = " + encoder->TraceName());
    m_OpenEncoder = encoder;
    encoder->autorelease();
    return encoder;
}

void MTLCommandBuffer::AddWork(std::function<void()> work)
{
    // An empty function is dropped, since calling one in Execute would throw. No lock is needed:
    // work is added only before commit, and the GPU thread reads it only afterwards.
    if (work)
        m_Work.push_back(std::move(work));
}

void MTLCommandBuffer::Keep(MTLObject* object)
{
    // Ignores null, so setters can pass on an empty binding without testing it. Repeated objects
    // are retained again each time.
    if (object != nullptr)
        m_Kept.push_back(object->retain());
}

void MTLCommandBuffer::EncoderEnded(MTLCommandEncoder* encoder)
{
    if (m_OpenEncoder == encoder)
        m_OpenEncoder = nullptr;
}

// Runs on the GPU thread, with the device's lock released. The order is work, presentation,
// completed status, waiters, handlers, so whoever sees status 4 can rely on the work being
// finished.
void MTLCommandBuffer::Execute()
{
    for (const std::function<void()>& work : m_Work)
        work();
    // Frees the closures now; the objects they pointed to stay retained until the buffer is
    // destroyed.
    m_Work.clear();
    for (MTLDrawable* drawable : m_Drawables)
        drawable->PresentCompleted();
    std::vector<std::function<void(MTLCommandBuffer*)>> handlers;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = 4;
        // Taken out under the lock and called without it, so that a handler can ask for the status
        // or wait on this buffer without deadlocking.
        handlers.swap(m_Handlers);
    }
    m_Completed.notify_all();
    // The device holds its reference until Execute returns, so the buffer stays valid for its
    // handlers even if the caller has let go of it.
    for (const std::function<void(MTLCommandBuffer*)>& handler : handlers)
        handler(this);
}

// Queue and device.

// The queue does not retain its device: the device's owner keeps it past its
// queues, and the GPU thread, which drops the last command buffers, must never
// end its own device.
MTLCommandQueue::MTLCommandQueue(MTLDevice& device) : MTLObject("MTLCommandQueue"), m_Device(device)
{
}

MTLCommandQueue::~MTLCommandQueue() = default;

MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
    auto* commandBuffer = new MTLCommandBuffer(*this);
    MetalTrace(TraceName() + " commandBuffer = " + commandBuffer->TraceName());
    // The caller gets a buffer it does not own. Once enqueued, the device's own retain keeps it
    // alive past the autorelease pool.
    commandBuffer->autorelease();
    return commandBuffer;
}

MTLDevice::MTLDevice() : MTLObject("MTLDevice")
{
    m_FeatureSets[0] = true;
    m_FeatureSets[1] = true;
    m_FeatureSets[4] = true;
    // The table is indexed by the sample count itself: 1, 2 and 4 are supported at first, while 3
    // or 8 is refused until SetSampleCountSupported changes it.
    m_SampleCounts[1] = true;
    m_SampleCounts[2] = true;
    m_SampleCounts[4] = true;
    // Started last, when the other members are ready for use by the thread.
    m_Thread = std::thread([this] { GpuThread(); });
}

// Committed buffers at the front of the order still run, without hold or delay. The thread then
// drops the rest and ends, and join waits for that, so the device must not be destroyed on its own
// GPU thread.
MTLDevice::~MTLDevice()
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        m_Hold = false;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

bool MTLDevice::supportsFeatureSet(uint32_t featureSet) const
{
    MetalTrace(TraceName() + " supportsFeatureSet:" + Number(featureSet));
    // The range is tested first, so a number of 16 or more gives false without reading past the
    // table.
    return featureSet < 16 && m_FeatureSets[featureSet];
}

bool MTLDevice::supportsTextureSampleCount(uint64_t count) const
{
    MetalTrace(TraceName() + " supportsTextureSampleCount:" + Number(count));
    // Valid indices are 0 to 64, so a count of 64 can be enabled, while a larger one is refused.
    return count < 65 && m_SampleCounts[count];
}

// Only the sample count query can be switched off, to play a device that lacks it; other selectors
// count as present.
bool MTLDevice::respondsToSelector(const char* selector) const
{
    if (std::strcmp(selector, "supportsTextureSampleCount:") == 0)
        return m_AnswersSampleCount;
    return true;
}

void MTLDevice::SetFeatureSet(uint32_t featureSet, bool supported)
{
    if (featureSet < 16)
        m_FeatureSets[featureSet] = supported;
}

void MTLDevice::SetSampleCountSupported(uint64_t count, bool supported)
{
    if (count < 65)
        m_SampleCounts[count] = supported;
}

// The caller owns the returned queue and must release it, unlike command buffers and encoders,
// which come autoreleased.
MTLCommandQueue* MTLDevice::newCommandQueue()
{
    auto* queue = new MTLCommandQueue(*this);
    MetalTrace(TraceName() + " newCommandQueue = " + queue->TraceName());
    return queue;
}

MTLBuffer* MTLDevice::newBufferWithLength_options(uint64_t length, uint64_t options)
{
    auto* buffer = new MTLBuffer(length, options);
    MetalTrace(TraceName() + " newBufferWithLength:" + Number(length) + " options:" + Number(options) + " = " + buffer->TraceName());
    return buffer;
}

MTLBuffer* MTLDevice::newBufferWithBytes_length_options(const void* bytes, uint64_t length, uint64_t options)
{
    auto* buffer = new MTLBuffer(length, options);
    // With a length of zero nothing is read, so bytes may then be null.
    if (length != 0)
        std::memcpy(buffer->Storage(), bytes, static_cast<size_t>(length));
    // The bytes are described only when the trace is wanted, as uploads can be frequent and large.
    if (!IsMetalTraceQuiet())
        MetalTrace(TraceName() + " newBufferWithBytes:" + MetalTraceBytes(bytes, length) + " length:" + Number(length) +
                   " options:" + Number(options) + " = " + buffer->TraceName());
    return buffer;
}

MTLTexture* MTLDevice::newTextureWithDescriptor(MTLTextureDescriptor* descriptor)
{
    // Built before the checks, so the trace shows the same text for a success and a refusal.
    const std::string call = TraceName() + " newTextureWithDescriptor:(type " + Number(descriptor->textureType) + " format " +
                             Number(descriptor->pixelFormat) + " " + Number(descriptor->width) + "x" + Number(descriptor->height) + "x" +
                             Number(descriptor->depth) + " levels " + Number(descriptor->mipmapLevelCount) + " samples " +
                             Number(descriptor->sampleCount) + " array " + Number(descriptor->arrayLength) + " usage " +
                             Number(descriptor->usage) + ")";
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(descriptor->pixelFormat);
    const uint64_t largest = std::max({descriptor->width, descriptor->height, descriptor->depth});
    // Counts how often the largest side can be halved, plus the full-size level: 256 gives 9
    // levels, 256 down to 1, and a side of 1 gives 1. Smaller sides do not limit the count.
    uint64_t maximumLevels = 1;
    while ((largest >> maximumLevels) != 0)
        ++maximumLevels;
    // One sample is fine for any texture type. More need the multisample type and a count the
    // device supports; that query, with its trace line, happens only in this case.
    const bool samplesValid = descriptor->sampleCount == 1 || (descriptor->textureType == MTLTextureType2DMultisample &&
                                                               supportsTextureSampleCount(descriptor->sampleCount));
    if (!info.valid || descriptor->width == 0 || descriptor->height == 0 || descriptor->depth == 0 || descriptor->arrayLength == 0 ||
        descriptor->mipmapLevelCount == 0 || descriptor->mipmapLevelCount > maximumLevels || !samplesValid ||
        descriptor->textureType > MTLTextureType3D)
    {
        MetalTrace(call + " = nil");
        MetalValidationError("newTextureWithDescriptor with an invalid descriptor");
        return nullptr;
    }
    auto* texture = new MTLTexture(*descriptor);
    MetalTrace(call + " = " + texture->TraceName());
    return texture;
}

MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(MTLSamplerDescriptor* descriptor)
{
    auto* state = new MTLSamplerState(*descriptor);
    MetalTrace(TraceName() + " newSamplerStateWithDescriptor:(min " + Number(descriptor->minFilter) + " mag " +
               Number(descriptor->magFilter) + " mip " + Number(descriptor->mipFilter) + " wrap " + Number(descriptor->sAddressMode) + "," +
               Number(descriptor->tAddressMode) + "," + Number(descriptor->rAddressMode) + " aniso " + Number(descriptor->maxAnisotropy) +
               " label " + descriptor->label + ") = " + state->TraceName());
    return state;
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(MTLDepthStencilDescriptor* descriptor)
{
    auto* state = new MTLDepthStencilState(*descriptor);
    MetalTrace(TraceName() + " newDepthStencilStateWithDescriptor:(compare " + Number(descriptor->depthCompareFunction) + " write " +
               Number(descriptor->depthWriteEnabled) + " front " + (descriptor->frontFaceStencil != nullptr ? "yes" : "nil") + " back " +
               (descriptor->backFaceStencil != nullptr ? "yes" : "nil") + " label " + descriptor->label + ") = " + state->TraceName());
    return state;
}

// Checks the descriptor step by step and keeps a reason in refusal; once it is set, later checks
// are skipped. A missing fragment function is accepted. The caller owns the returned state, but
// the error object is autoreleased.
MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor_error(MTLRenderPipelineDescriptor* descriptor, NSError** error)
{
    std::string refusal;
    if (descriptor->vertexFunction == nullptr)
        refusal = "no vertex function";
    else if (descriptor->vertexFunction->functionType() != 0)
        refusal = "the vertex function is no vertex entry point";
    // Without a vertex function the loop runs over an empty list. Otherwise each attribute that
    // the function reads needs a slot with a format: if it reads attribute 3 and slot 3 has format
    // 0, creation fails and names attribute 3.
    for (uint32_t attribute :
         descriptor->vertexFunction != nullptr ? descriptor->vertexFunction->StageInputAttributes() : std::vector<uint32_t>())
    {
        if (!refusal.empty())
            break;
        if (descriptor->vertexDescriptor == nullptr || attribute >= MTLVertexDescriptor::kMaxAttributes ||
            descriptor->vertexDescriptor->attributes[attribute].format == 0)
            refusal = "vertex attribute " + Number(attribute) + " is missing from the vertex descriptor";
    }
    // Also covers attributes that the shader does not read. Format 0 marks an unused slot and is
    // passed over.
    if (refusal.empty() && descriptor->vertexDescriptor != nullptr)
        for (const MTLVertexDescriptor::Attribute& attribute : descriptor->vertexDescriptor->attributes)
            if (attribute.format != 0 && !ValidVertexFormat(attribute.format))
                refusal = "invalid vertex format " + Number(attribute.format);
    for (int i = 0; i < MTLRenderPipelineDescriptor::kMaxColorAttachments && refusal.empty(); ++i)
    {
        const uint32_t format = descriptor->colorAttachments[i].pixelFormat;
        // Format 0 means that the slot has no attachment. A depth or stencil format is refused
        // here even if it can be rendered to.
        if (format != 0 && (!RenderablePixelFormat(format) || MTLGetPixelFormatInfo(format).depth || MTLGetPixelFormatInfo(format).stencil))
            refusal = "unsupported colour pixel format " + Number(format);
    }
    // A format with depth and stencil passes both this check and the next one, so it can be named
    // for both attachments.
    if (refusal.empty() && descriptor->depthAttachmentPixelFormat != 0 &&
        !MTLGetPixelFormatInfo(descriptor->depthAttachmentPixelFormat).depth)
        refusal = "unsupported depth pixel format " + Number(descriptor->depthAttachmentPixelFormat);
    if (refusal.empty() && descriptor->stencilAttachmentPixelFormat != 0 &&
        !MTLGetPixelFormatInfo(descriptor->stencilAttachmentPixelFormat).stencil)
        refusal = "unsupported stencil pixel format " + Number(descriptor->stencilAttachmentPixelFormat);
    if (refusal.empty() && !supportsTextureSampleCount(descriptor->sampleCount))
        refusal = "unsupported sample count " + Number(descriptor->sampleCount);
    const std::string call =
        TraceName() + " newRenderPipelineStateWithDescriptor:(vertex " +
        (descriptor->vertexFunction != nullptr ? descriptor->vertexFunction->name() : std::string("nil")) + " fragment " +
        (descriptor->fragmentFunction != nullptr ? descriptor->fragmentFunction->name() : std::string("nil")) + " color0 " +
        Number(descriptor->colorAttachments[0].pixelFormat) + " depth " + Number(descriptor->depthAttachmentPixelFormat) + " stencil " +
        Number(descriptor->stencilAttachmentPixelFormat) + " samples " + Number(descriptor->sampleCount) + " blend " +
        Number(descriptor->colorAttachments[0].blendingEnabled) + " mask " + Number(descriptor->colorAttachments[0].writeMask) + " a2c " +
        Number(descriptor->alphaToCoverageEnabled) + ")";
    if (!refusal.empty())
    {
        MetalTrace(call + " = nil: " + refusal);
        // The caller may pass no error pointer and then learns of the failure from the null result
        // alone. On success the error is left untouched.
        if (error != nullptr)
            *error = static_cast<NSError*>((new NSError("Render pipeline state creation failed", 0, refusal))->autorelease());
        return nullptr;
    }
    auto* state = new MTLRenderPipelineState(*descriptor);
    MetalTrace(call + " = " + state->TraceName());
    return state;
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithDescriptor_error(MTLComputePipelineDescriptor* descriptor, NSError** error)
{
    // Function type 2 is a kernel; vertex and fragment functions are refused here.
    if (descriptor->computeFunction == nullptr || descriptor->computeFunction->functionType() != 2)
    {
        MetalTrace(TraceName() + " newComputePipelineStateWithDescriptor: = nil");
        if (error != nullptr)
            *error = static_cast<NSError*>((new NSError("no kernel function", 0))->autorelease());
        return nullptr;
    }
    auto* state = new MTLComputePipelineState(descriptor->computeFunction);
    // The limit is fixed when the pipeline is created; dispatchThreadgroups later compares group
    // sizes with this copy.
    state->maxTotalThreadsPerThreadgroup = m_MaxThreads;
    MetalTrace(TraceName() + " newComputePipelineStateWithDescriptor:(kernel " + descriptor->computeFunction->name() +
               ") = " + state->TraceName());
    return state;
}

// Compiling here means reading the source's interface and looking up an implementation for each
// entry point. A non-empty reason at the end of the checks stands for failure, and its line number
// goes into the error as well.
MTLLibrary* MTLDevice::newLibraryWithSource_options_error(const char* source, MTLCompileOptions* /*options*/, NSError** error)
{
    // A null source is treated as empty text, so it takes the same path as any other source.
    const std::string text = source != nullptr ? source : "";
    const std::string call = TraceName() + " newLibraryWithSource:" + MetalTraceBytes(text.data(), text.size());
    MslInterface shaderInterface;
    std::string reason;
    int64_t line = 0;
    // A set failure text comes first: a source that contains it fails with the configured reason,
    // whether or not it could be read.
    if (!m_FailText.empty() && text.find(m_FailText) != std::string::npos)
        reason = m_FailReason;
    else if (!ReadMslInterface(text, shaderInterface, reason, line))
        reason = "program_source:" + std::to_string(line) + ": error: " + reason;
    else
    {
        // Every thread of a dispatch runs in turn on the GPU thread, so
        // threads of a group cannot share memory or wait for each other.
        const bool barriers = text.find("threadgroup_barrier") != std::string::npos || text.find("simdgroup_barrier") != std::string::npos;
        for (const MslEntryPoint& entry : shaderInterface.entryPoints)
        {
            // The barrier search covers the whole source, so a barrier in any function makes each
            // kernel in that source count as sharing. The parameter test concerns this entry
            // alone.
            bool shared = barriers;
            for (const MslParameter& parameter : entry.parameters)
                shared = shared || parameter.attribute == "threadgroup" || parameter.type.find("threadgroup") != std::string::npos;
            if (entry.kind == 2 && shared && reason.empty())
            {
                line = entry.line;
                reason = "program_source:" + std::to_string(line) + ": error: kernel '" + entry.name +
                         "' uses threadgroup memory or barriers, which the stand-in GPU does not run";
            }
        }
    }
    if (!reason.empty())
    {
        MetalTrace(call + " = nil");
        if (error != nullptr)
            *error = static_cast<NSError*>((new NSError(reason, line))->autorelease());
        return nullptr;
    }
    auto* library = new MTLLibrary();
    // An entry point is looked up by the hash of the full text together with its name, so equal
    // names in different sources stay apart. Any change to the source, even in spacing, changes
    // the hashed text.
    const uint64_t sourceHash = MslSourceHash(text);
    for (const MslEntryPoint& entry : shaderInterface.entryPoints)
        library->functions.push_back(new MTLFunction(entry.name, entry.kind, entry.attributes, FindMslEntry(sourceHash, entry.name)));
    // Cleared first, so a success without a warning leaves no old error behind. With a warning the
    // caller gets both a library and an error, so success has to be judged by the library.
    if (error != nullptr)
        *error = nullptr;
    if (!m_WarnText.empty() && text.find(m_WarnText) != std::string::npos && error != nullptr)
        *error = static_cast<NSError*>((new NSError(m_WarnReason, 0))->autorelease());
    MetalTrace(call + " = " + library->TraceName());
    return library;
}

void MTLDevice::SetCompletionDelay(std::chrono::microseconds delay)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // The GPU thread reads the delay when it picks up a buffer, so a new value applies from the
    // next one on, not to a wait already in progress.
    m_Delay = delay;
}

void MTLDevice::SetHoldCompletions(bool hold)
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Hold = hold;
    }
    // Wakes a GPU thread that is waiting on a held buffer, so lifting the hold takes effect at
    // once.
    m_Wake.notify_all();
}

void MTLDevice::ReleaseCompletions(int32_t count)
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // Releases add up and are used one per held buffer: a count of 2 lets two buffers through,
        // and the third waits again. Only held buffers use them up, so unused ones remain for a
        // later hold.
        m_Released += count;
    }
    m_Wake.notify_all();
}

// Idle means that no buffer is committed or executing; buffers that are only enqueued do not
// count. A completion handler must not call this, because its own buffer counts as executing until
// the handler has returned, and the wait would never end.
void MTLDevice::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock,
                [this] {
                    return !m_Executing &&
                           std::none_of(m_CommittedFlags.begin(), m_CommittedFlags.end(), [](bool committed) { return committed; });
                });
}

// Counts committed buffers that still wait, including those stuck behind an uncommitted one, plus
// the running buffer until it completes.
int32_t MTLDevice::PendingCommandBuffers() const
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // A command buffer whose handlers are running has completed already.
    const bool executing = m_ExecutingBuffer != nullptr && m_ExecutingBuffer->status() != 4;
    return static_cast<int32_t>(std::count(m_CommittedFlags.begin(), m_CommittedFlags.end(), true)) + (executing ? 1 : 0);
}

// The order and the flags are parallel lists: entry i of one belongs to entry i of the other, so
// they must grow and shrink together. The retain is given back by the GPU thread.
void MTLDevice::Enqueued(MTLCommandBuffer* commandBuffer)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    m_Order.push_back(static_cast<MTLCommandBuffer*>(commandBuffer->retain()));
    m_CommittedFlags.push_back(false);
}

void MTLDevice::Committed(MTLCommandBuffer* commandBuffer)
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // Buffers may be committed in another order than they were enqueued. If A and B are
        // enqueued and B is committed first, B's flag is set, but B waits until A has been
        // committed and run, as the thread looks only at the front.
        for (size_t i = 0; i < m_Order.size(); ++i)
            if (m_Order[i] == commandBuffer)
                m_CommittedFlags[i] = true;
    }
    m_Wake.notify_all();
}

// The device's worker loop. It holds the lock except while it waits, runs a buffer or drops one,
// and it handles one buffer at a time.
void MTLDevice::GpuThread()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stop || (!m_Order.empty() && m_CommittedFlags.front()); });
        // A stop request alone does not end the loop while the front buffer is committed; that
        // buffer is still run, and the test is made again for the next one.
        if (m_Order.empty() || !m_CommittedFlags.front())
        {
            if (m_Stop)
                break;
            continue;
        }
        // The held buffer stays in the order while it waits, so PendingCommandBuffers still counts
        // it.
        if (m_Hold && !m_Stop)
        {
            m_Wake.wait(lock, [this] { return m_Stop || !m_Hold || m_Released > 0; });
            // A release is used up only if the hold is still on; when the hold was lifted or the
            // device is stopping, the buffer passes without one.
            if (m_Hold && m_Released > 0)
                --m_Released;
        }
        else if (m_Delay.count() > 0 && !m_Stop)
            m_Wake.wait_for(lock, m_Delay, [this] { return m_Stop; });
        MTLCommandBuffer* commandBuffer = m_Order.front();
        m_Order.pop_front();
        m_CommittedFlags.pop_front();
        // Set under the same lock as the removal from the order, so WaitUntilIdle cannot see a
        // moment in which the buffer is neither waiting nor executing.
        m_Executing = true;
        m_ExecutingBuffer = commandBuffer;
        // Execute calls completion handlers, which may create, enqueue or commit further buffers.
        // Those calls take this lock, so holding it here would deadlock.
        lock.unlock();
        commandBuffer->Execute();
        lock.lock();
        // Cleared under the lock before the release below, since PendingCommandBuffers asks this
        // pointer for its status and the release may destroy the buffer.
        m_ExecutingBuffer = nullptr;
        lock.unlock();
        // May end the buffer, its queue and its kept objects, so it also runs without the lock.
        // Executing stays true meanwhile, so WaitUntilIdle returns only after this reference is
        // gone.
        commandBuffer->release();
        lock.lock();
        m_Executing = false;
        m_Idle.notify_all();
    }
    // Enqueued and never committed: the platform drops them with the queue.
    for (MTLCommandBuffer* commandBuffer : m_Order)
        commandBuffer->release();
    m_Order.clear();
    m_CommittedFlags.clear();
    // Frees a waiter whose committed buffer was stuck behind an uncommitted one and has now been
    // dropped with the rest.
    m_Idle.notify_all();
}
