/*
 * Draws two kinds of internal quad: the final blit of a texture into a display surface, and a
 * clear done by drawing. For the blit, BlitToDisplayMetal builds the shared objects and a pipeline
 * matching the target's pixel format and records the target, which DrawBlitToDisplayMetal then
 * draws into with its own encoder. For the clear, PrepareClearShadersMetal fills a shader set and
 * ClearWithShaderMetal draws it through the device's normal state calls, putting the earlier state
 * back afterwards. In both cases preparation must come before drawing, and it tries again on a
 * later call if the vertex shader could not be built.
 */
#include "Runtime/GfxDevice/metal/MetalBlitter.h"

#include <cstring>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalStates.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"
#include "Runtime/GfxDevice/metal/MetalShaderSources.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Four corners as x, y, u, v: top left, bottom left, bottom right, top right. Clip-space y points
// up while Metal texture rows run down, so y = 1 pairs with v = 0.
const float kBlitVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles sharing the diagonal from corner 0 to corner 2.
const uint16_t kBlitIndices[6] = {0, 1, 2, 2, 3, 0};

MetalBlitter* s_Blitter = nullptr;

MTLTexture* TargetTexture(const RenderSurfaceBase* target)
{
    // A surface whose creation failed counts as having no texture, so callers handle one null
    // case. The cast below relies on the surface being a RenderSurfaceMetal.
    if (target == nullptr || (target->flags & kSurfaceCreateFailed) != 0)
        return nullptr;
    return static_cast<const RenderSurfaceMetal*>(target)->texture;
}
} // namespace

MetalBlitter::~MetalBlitter()
{
    MTLRelease(vertexFunction);
    MTLRelease(fragmentFunction);
    MTLRelease(vertexBuffer);
    MTLRelease(indexBuffer);
    MTLRelease(pipeline);
    // The last target is not released here: the blitter only borrows that pointer.
    MTLRelease(vertexDescriptor);
}

MetalBlitter& GetMetalBlitter()
{
    if (s_Blitter == nullptr)
        s_Blitter = new MetalBlitter();
    return *s_Blitter;
}

void ReleaseMetalBlitter()
{
    delete s_Blitter;
    // Cleared so that the next GetMetalBlitter makes a new object. References obtained earlier are
    // invalid from here on.
    s_Blitter = nullptr;
}

bool BlitToDisplayMetal(MetalBlitter& blitter, GfxDeviceMetal& device, const RenderSurfaceBase* target)
{
    MTLDevice& metal = *device.GetMetalDevice();
    const MetalClasses& classes = device.GetMetalClasses();
    // Takes the autoreleased library when the function returns. The shader functions come from
    // new... calls and are owned by the blitter, so they outlast it.
    const AutoreleasePool pool;
    // A null vertex function marks the shaders as not built, so a failed compile is tried again on
    // the next call.
    if (blitter.vertexFunction == nullptr)
    {
        MTLLibrary* library = CompileMetalLibrary(metal, classes, kMetalBlitSource, std::strlen(kMetalBlitSource));
        if (library != nullptr)
        {
            blitter.vertexFunction = library->newFunctionWithName("vprog");
            blitter.fragmentFunction = library->newFunctionWithName("fshader");
        }
        // Tested separately so that a retry after a failed compile does not create the buffers and
        // descriptor a second time.
        if (blitter.vertexBuffer == nullptr)
        {
            blitter.vertexBuffer = NewMetalBuffer(metal, kBlitVertices, sizeof(kBlitVertices));
            blitter.indexBuffer = NewMetalBuffer(metal, kBlitIndices, sizeof(kBlitIndices));
            blitter.vertexDescriptor = static_cast<MTLVertexDescriptor*>(classes.vertexDescriptor->New());
            blitter.vertexDescriptor->attributes[0].format = MetalVertexFormat(0, 4);
            blitter.vertexDescriptor->attributes[0].offset = 0;
            blitter.vertexDescriptor->attributes[0].bufferIndex = 0;
            // One attribute carries position and texture coordinate together: four floats of 4
            // bytes make 16, one row of kBlitVertices.
            blitter.vertexDescriptor->layouts[0].stride = 16;
            blitter.vertexDescriptor->layouts[0].stepFunction = 1;
            blitter.vertexDescriptor->layouts[0].stepRate = 1;
        }
    }
    MTLTexture* texture = TargetTexture(target);
    // The format is kept rather than read from the last target: a display's
    // records go with its re-creation.
    if (blitter.pipeline != nullptr && texture != nullptr && blitter.lastPixelFormat == texture->pixelFormat())
    {
        // The target is recorded even when the pipeline is reused, because the next draw goes to
        // it. Two surfaces of the same format share the pipeline but not the destination. The
        // pointer is borrowed, so the surface must live until that draw.
        blitter.lastTarget = target;
        return blitter.vertexFunction != nullptr;
    }
    auto* descriptor = static_cast<MTLRenderPipelineDescriptor*>(classes.renderPipelineDescriptor->New());
    // No depth or stencil format, matching the pass in DrawBlitToDisplayMetal, which attaches only
    // colour 0. Metal requires the pipeline's formats to agree with the pass.
    descriptor->depthAttachmentPixelFormat = 0;
    descriptor->stencilAttachmentPixelFormat = 0;
    descriptor->sampleCount = 1;
    descriptor->colorAttachments[0].pixelFormat = texture != nullptr ? texture->pixelFormat() : 0;
    descriptor->colorAttachments[0].blendingEnabled = false;
    descriptor->setVertexFunction(blitter.vertexFunction);
    descriptor->setFragmentFunction(blitter.fragmentFunction);
    descriptor->setVertexDescriptor(blitter.vertexDescriptor);
    descriptor->label = "Final Blit";
    NSError* error = nullptr;
    MTLRelease(blitter.pipeline);
    // Nil on failure. The reuse test above then fails on the next call and the pipeline is built
    // again, while the draw in between returns early on the null pipeline.
    blitter.pipeline = metal.newRenderPipelineStateWithDescriptor_error(descriptor, &error);
    if (error != nullptr)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
    descriptor->release();
    blitter.lastTarget = target;
    // Kept for the reuse test. A target without a texture records 0, and that test also demands a
    // texture, so such a target does not take the shortcut.
    blitter.lastPixelFormat = texture != nullptr ? texture->pixelFormat() : 0;
    return blitter.vertexFunction != nullptr;
}

void DrawBlitToDisplayMetal(MetalBlitter& blitter, GfxDeviceMetal& device, TextureID source)
{
    // Expects BlitToDisplayMetal to have run for the wanted target, as the destination comes from
    // the blitter and not from an argument.
    MetalCommandState& commands = device.GetCommandState();
    MTLTexture* target = TargetTexture(blitter.lastTarget);
    MTLTexture* texture = device.GetTextureTable().GetMetalTextureForID(source);
    if (texture == nullptr)
    {
        PrintConsole("Metal: final blit source texture %d has no Metal texture\n", static_cast<int32_t>(source));
        return;
    }
    if (target == nullptr || blitter.pipeline == nullptr || commands.commandBuffer == nullptr)
        return;
    const AutoreleasePool pool;
    // The device's own pass ends; its open flag is left as it was.
    commands.EndRenderEncoder();
    // Metal allows one open encoder per command buffer, so this pass can begin only after the
    // previous encoder has ended.
    auto* pass = static_cast<MTLRenderPassDescriptor*>(device.GetMetalClasses().renderPassDescriptor->New());
    pass->colorAttachments[0]->setTexture(target);
    // The quad covers the whole target, so loading the old contents would be wasted work; the
    // store action is what keeps the result after the pass.
    pass->colorAttachments[0]->loadAction = MTLLoadActionDontCare;
    pass->colorAttachments[0]->storeAction = MTLStoreActionStore;
    commands.BeginRenderEncoder(pass);
    pass->release();
    MTLRenderCommandEncoder* encoder = commands.renderEncoder;
    // Set on the encoder directly, bypassing the device's setters, so the states held in the
    // device's members do not describe this pass.
    encoder->setRenderPipelineState(blitter.pipeline);
    // With culling off, the winding of the two triangles does not matter.
    encoder->setCullMode(MTLCullModeNone);
    encoder->setVertexBuffer_offset_atIndex(blitter.vertexBuffer, 0, 0);
    encoder->setFragmentTexture_atIndex(texture, 0);
    encoder->drawIndexedPrimitives_indexCount_indexType_indexBuffer_indexBufferOffset_instanceCount(
        MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, blitter.indexBuffer, 0, 1);
    commands.EndRenderEncoder();
}

bool PrepareClearShadersMetal(ClearShaderSetMetal& set, GfxDeviceMetal& device)
{
    // The vertex program doubles as the done marker: while it is null, each call tries again, and
    // the checks below keep whatever an earlier attempt already made.
    if (set.vertexProgram != nullptr)
        return true;
    MTLDevice& metal = *device.GetMetalDevice();
    const MetalClasses& classes = device.GetMetalClasses();
    // Both CreateFromSource calls leave an autoreleased library, which goes when this function
    // returns.
    const AutoreleasePool pool;
    const size_t length = std::strlen(kMetalClearSource);
    auto* vertex = new GpuProgramMetal();
    if (vertex->CreateFromSource(metal, classes, 1, kMetalClearSource, length, "mtlClearVertexShader"))
    {
        vertex->label = "Hidden/InternalClearMetal";
        // Input 0 is mapped to attribute 0 and input 2 to attribute 1. The channel mask set below
        // has the same two bits: 1 << 0 plus 1 << 2 is 5.
        vertex->m_VertexInputs[0] = 0;
        vertex->m_VertexInputs[2] = 1;
        // Stored only after a successful build, so a program in the set has a function; a failed
        // one is deleted instead.
        set.vertexProgram = vertex;
    }
    else
        delete vertex;
    if (set.fragmentProgram == nullptr)
    {
        auto* fragment = new GpuProgramMetal();
        if (fragment->CreateFromSource(metal, classes, 2, kMetalClearSource, length, "mtlClearFragmentShader"))
        {
            fragment->label = "Hidden/InternalClearMetal";
            set.fragmentProgram = fragment;
        }
        else
            delete fragment;
    }
    if (set.vertexParameters == nullptr)
    {
        set.vertexParameters = new GpuProgramParameters();
        // 64 bytes hold one 4x4 float matrix, the MVP added next at offset 0. The buffer size is
        // computed after the parameters are added; the fragment set has none.
        const int32_t globals = set.vertexParameters->AddConstantBuffer("Globals", 64, 0, GpuProgramParameters::kConstantBufferOrdinary);
        set.vertexParameters->AddMatrixParam("glstate_matrix_mvp", 0, 0, 0, 4, globals);
        set.vertexParameters->ComputeValuesBufferSize();
        set.fragmentParameters = new GpuProgramParameters();
        set.fragmentParameters->ComputeValuesBufferSize();
    }
    set.channelMask = 5;
    return set.vertexProgram != nullptr;
}

void ReleaseClearShadersMetal(ClearShaderSetMetal& set)
{
    delete set.vertexProgram;
    delete set.fragmentProgram;
    delete set.vertexParameters;
    delete set.fragmentParameters;
    // Resets the pointers so that a second release deletes only nulls and a later
    // PrepareClearShadersMetal builds everything again.
    set = ClearShaderSetMetal();
}

void ClearWithShaderMetal(ClearShaderSetMetal& set, GfxDeviceMetal& device, uint32_t clearFlags, const ColorRGBAf& color)
{
    // What the quad changes, to put back afterwards.
    const GfxBlendState* blend = device.m_BlendState;
    // These are plain pointers to the device's current states, taken before the first setter below
    // replaces them.
    const GfxRasterState* raster = device.m_RasterState;
    const GfxDepthState* depth = device.m_DepthState;
    const GfxStencilState* stencil = device.m_StencilState;
    const int32_t stencilRef = device.m_StencilRef;
    GfxShaderStages saved = {};
    // Stage numbers start at 1, so entry 0 stays null. The cast only fits the const program
    // pointer into the structure's type; nothing here modifies the program.
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
    {
        saved.gpuPrograms[stage] = const_cast<GpuProgramMetal*>(device.m_Programs[stage]);
        saved.parameters[stage] = device.m_Parameters[stage];
    }
    // Constructed before the world matrix and projection are changed below. Those have no explicit
    // restore at the end, unlike the other states, so keep this ahead of them.
    const DeviceMatricesState matrices(device);

    // Their only value is the MVP, which the draw writes.
    GfxShaderStages clear = {};
    clear.gpuPrograms[1] = set.vertexProgram;
    clear.gpuPrograms[2] = set.fragmentProgram;
    clear.parameters[1] = set.vertexParameters;
    clear.parameters[2] = set.fragmentParameters;
    device.SetShadersThreadable(clear);

    GfxBlendState blendState = {};
    for (GfxBlendTarget& target : blendState.targets)
        target.srcColor = target.srcAlpha = 1;
    // The quad is drawn whatever the flags are; planes not asked for have their writes turned off.
    // Flags of 6 give colour mask 0, depth write 1 and stencil enabled, while flags of 1 give mask
    // 15, which is all four channels, and leave depth and stencil alone.
    blendState.targets[0].writeMask = (clearFlags & 1u) != 0 ? 15 : 0;
    GfxDepthState depthState = {};
    depthState.compare = 8;
    depthState.write = (clearFlags & 2u) != 0 ? 1 : 0;
    GfxStencilState stencilState = {};
    stencilState.readMask = 255;
    stencilState.writeMask = 255;
    stencilState.frontCompare = 8;
    stencilState.backCompare = 8;
    if ((clearFlags & 4u) != 0)
    {
        stencilState.enable = 1;
        stencilState.frontPass = 1;
        stencilState.backPass = 1;
    }
    const GfxRasterState rasterState = {};
    device.SetBlendState(device.CreateBlendState(blendState));
    device.SetDepthState(device.CreateDepthState(depthState));
    device.SetStencilState(device.CreateStencilState(stencilState), 0);
    device.SetRasterState(device.CreateRasterState(rasterState));
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    // With an identity world matrix, the quad's placement depends only on the projection just
    // loaded. Both must be set before the draw, which writes the MVP from them.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const float quadColor[4] = {color.r, color.g, color.b, color.a};
    // The mask names the vertex channels the quad supplies, and must agree with the inputs mapped
    // in PrepareClearShadersMetal.
    GraphicsHelper::DrawImmediateClearQuad(device, &set.channelMask, quadColor);

    device.SetShadersThreadable(saved);
    // The device's members and its setters use different pointer types for the same state objects,
    // hence the casts. The stencil reference goes back together with its state, since the clear
    // set it to 0.
    device.SetBlendState(reinterpret_cast<const DeviceBlendState*>(blend));
    device.SetDepthState(reinterpret_cast<const DeviceDepthState*>(depth));
    device.SetStencilState(reinterpret_cast<const DeviceStencilState*>(stencil), stencilRef);
    device.SetRasterState(reinterpret_cast<const DeviceRasterState*>(raster));
    device.InvalidateState();
}
