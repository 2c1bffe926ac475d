/*
 * Checks the rasteriser behind the Metal classes by drawing small triangles with a fixture shader
 * and comparing the target's bytes with values worked out by hand. Each test fills a RasterState
 * with what differs from the defaults and passes its vertices to Draw, which builds the pipeline,
 * targets and buffers anew, runs one render pass, waits for it and returns the pixels. The tests
 * of one fixture object therefore share no more than the device, the queue and the shader text.
 * SetUp resets the Metal state before the device is made, and TearDown requires that no validation
 * error was counted, so a test can fail there even when its pixels are right.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Metal/MetalDevice.h"

// KORVA_MSL_FIXTURES, written by the build.
#include "MslTestPaths.h"

void KorvaRegisterMsl_metal_tests();

namespace
{
// A vertex: clip position and colour.
struct RasterVertex
{
    // Two runs of four floats with no padding: the colour starts at byte 16 and a vertex takes 32.
    // Draw's vertex descriptor writes these offsets as numbers, so a change here has to be made
    // there as well.
    float position[4];
    float color[4];
};

RasterVertex At(float x, float y, float z = 0.5f, float r = 1.0f, float g = 1.0f, float b = 1.0f, float a = 1.0f)
{
    // w is fixed at 1, so clip coordinates need no perspective division: x and y run from -1 to 1
    // across the target and z is the depth. The defaults give opaque white at mid depth, so a
    // covered pixel reads 255 in each channel.
    return RasterVertex{{x, y, z, 1.0f}, {r, g, b, a}};
}

// What one draw sets beyond the defaults.
struct RasterState
{
    uint32_t format = MTLPixelFormatRGBA8Unorm;
    // Adds the drawn colour to what the target holds, which makes a pixel drawn twice differ from
    // one drawn once.
    bool additive = false;
    uint32_t writeMask = 0xF;
    uint32_t cullMode = MTLCullModeNone;
    uint32_t winding = MTLWindingClockwise;
    double clear[4] = {0.0, 0.0, 0.0, 0.0};
    uint32_t depthCompare = 0; // 0: no depth attachment
    // Has an effect only together with depthCompare, as there is no depth attachment to clear
    // otherwise.
    double clearDepth = 1.0;
    // Makes Draw change the shader text slightly, so that its functions are found but have no
    // compiled body to run.
    bool bodiless = false;
    // Per draw, when not empty: stencil compare, pass operation, reference.
    std::vector<std::vector<uint32_t>> stencil;
    // 4: drawn into a multisampled target, resolved at the end.
    uint64_t samples = 1;
    // With texturedMain: the texture and sampler bound at 0.
    MTLTexture* texture = nullptr;
    // Both pointers are borrowed: Draw binds them without releasing them, and the test that made
    // them releases them after its last draw.
    MTLSamplerState* sampler = nullptr;
};

// GoogleTest makes a new fixture object for each test, so no device, queue or error carries over
// through these members.
class MetalRasterizer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The compiled shader bodies are registered and the Metal state reset before the device is
        // made, so nothing this test creates is older than the reset.
        KorvaRegisterMsl_metal_tests();
        ResetMetalStandInForTests();
        m_Device = new MTLDevice();
        m_Queue = m_Device->newCommandQueue();
        // Read in binary to keep the text byte for byte, because compiled bodies are found by the
        // exact text; the bodiless case breaks the match with a single newline. The path is joined
        // by literal concatenation, so KORVA_MSL_FIXTURES has to be a string literal.
        std::ifstream in(KORVA_MSL_FIXTURES "/raster.metal", std::ios::binary);
        m_Source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void TearDown() override
    {
        // Work is finished before the queue and device go, and the error count is read last so
        // that it also covers their release. It applies to the draws that are traced and not drawn
        // as well: those must not count as validation errors.
        m_Device->WaitUntilIdle();
        m_Queue->release();
        m_Device->release();
        EXPECT_EQ(MetalValidationErrorCount(), 0);
    }

    static const MTLClassHandle* ClassNamed(const char* name)
    {
        // Descriptors are created through their class by name; each object that New() returns
        // belongs to the caller, which is why every one below has its own release.
        return static_cast<const MTLClassHandle*>(MetalStandInBundle()->ClassNamed(name));
    }

    // Draws the triangles (a list, or one draw each of the groups) into a
    // fresh size × size target and returns its bytes.
    std::vector<uint8_t> Draw(const std::vector<std::vector<RasterVertex>>& draws, const RasterState& state, uint32_t size = 8)
    {
        // Collects the autoreleased objects, the command buffer and encoder among them, which is
        // why those two are not released by hand while everything from a new... method is.
        // Declared first, it is drained last.
        const AutoreleasePool pool;
        NSError* error = nullptr;
        const std::string source = state.bodiless ? m_Source + "\n" : m_Source;
        MTLLibrary* library = m_Device->newLibraryWithSource_options_error(source.c_str(), nullptr, &error);
        MTLFunction* vertex = library->newFunctionWithName("vertexMain");
        // The textured function is chosen by the presence of a texture alone, so a state that sets
        // only a sampler still draws with fragmentMain.
        MTLFunction* fragment = library->newFunctionWithName(state.texture != nullptr ? "texturedMain" : "fragmentMain");
        auto* descriptor = static_cast<MTLRenderPipelineDescriptor*>(ClassNamed("MTLRenderPipelineDescriptor")->New());
        auto* vertexDescriptor = static_cast<MTLVertexDescriptor*>(ClassNamed("MTLVertexDescriptor")->New());
        // Both attributes come from buffer 0, at the offsets of position and color in
        // RasterVertex.
        vertexDescriptor->attributes[0] = {31, 0, 0};
        vertexDescriptor->attributes[1] = {31, 16, 0};
        vertexDescriptor->layouts[0].stride = sizeof(RasterVertex);
        descriptor->setVertexDescriptor(vertexDescriptor);
        vertexDescriptor->release();
        descriptor->setVertexFunction(vertex);
        descriptor->setFragmentFunction(fragment);
        MTLRenderPipelineColorAttachment& color = descriptor->colorAttachments[0];
        color.pixelFormat = state.format;
        color.writeMask = state.writeMask;
        color.blendingEnabled = state.additive;
        // Factor 1 is one, on both sides and for colour and alpha alike, so the result is the
        // plain sum of source and target. The factors are set in any case and take effect only
        // while blending is enabled.
        color.sourceRGBBlendFactor = color.destinationRGBBlendFactor = 1;
        color.sourceAlphaBlendFactor = color.destinationAlphaBlendFactor = 1;
        // The pipeline has to declare the same attachments as the pass built below, so the
        // conditions here and at the textures must stay alike.
        if (state.depthCompare != 0)
            descriptor->depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
        if (!state.stencil.empty())
            descriptor->stencilAttachmentPixelFormat = MTLPixelFormatStencil8;
        descriptor->sampleCount = state.samples;
        MTLRenderPipelineState* pipeline = m_Device->newRenderPipelineStateWithDescriptor_error(descriptor, &error);
        descriptor->release();
        vertex->release();
        fragment->release();
        library->release();
        // An ASSERT macro returns without a value and cannot be used in a function that returns
        // the bytes, so a failure here is recorded and the function goes on.
        EXPECT_NE(pipeline, nullptr);

        auto* textureDescriptor = static_cast<MTLTextureDescriptor*>(ClassNamed("MTLTextureDescriptor")->New());
        // One descriptor serves for up to four textures and is changed between them, so the order
        // counts: the single-sampled target first, then the multisampled texture of the same
        // format, then depth and stencil.
        textureDescriptor->pixelFormat = state.format;
        textureDescriptor->width = textureDescriptor->height = size;
        MTLTexture* target = m_Device->newTextureWithDescriptor(textureDescriptor);
        textureDescriptor->sampleCount = state.samples;
        textureDescriptor->textureType = state.samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        MTLTexture* multisampled = state.samples > 1 ? m_Device->newTextureWithDescriptor(textureDescriptor) : nullptr;
        // Set back to one sample before depth and stencil are made. Attachments of a pass must
        // agree in their sample count, so a state should ask for depth or stencil only with
        // samples at 1.
        textureDescriptor->sampleCount = 1;
        textureDescriptor->textureType = MTLTextureType2D;
        textureDescriptor->pixelFormat = MTLPixelFormatDepth32Float;
        MTLTexture* depth = state.depthCompare != 0 ? m_Device->newTextureWithDescriptor(textureDescriptor) : nullptr;
        textureDescriptor->pixelFormat = MTLPixelFormatStencil8;
        MTLTexture* stencil = !state.stencil.empty() ? m_Device->newTextureWithDescriptor(textureDescriptor) : nullptr;
        textureDescriptor->release();
        auto* pass = static_cast<MTLRenderPassDescriptor*>(ClassNamed("MTLRenderPassDescriptor")->New());
        // With several samples the drawing goes to the multisampled texture and target receives
        // the resolved result, so the bytes are read from target in both cases.
        pass->colorAttachments[0]->setTexture(multisampled != nullptr ? multisampled : target);
        pass->colorAttachments[0]->loadAction = MTLLoadActionClear;
        pass->colorAttachments[0]->storeAction = MTLStoreActionStore;
        if (multisampled != nullptr)
        {
            pass->colorAttachments[0]->setResolveTexture(target);
            pass->colorAttachments[0]->storeAction = MTLStoreActionMultisampleResolve;
        }
        if (stencil != nullptr)
        {
            pass->stencilAttachment->setTexture(stencil);
            pass->stencilAttachment->loadAction = MTLLoadActionClear;
            // The stencil starts at 0, so a later test for 1 passes only where an earlier draw has
            // written it.
            pass->stencilAttachment->clearStencil = 0;
        }
        pass->colorAttachments[0]->clearRed = state.clear[0];
        pass->colorAttachments[0]->clearGreen = state.clear[1];
        pass->colorAttachments[0]->clearBlue = state.clear[2];
        pass->colorAttachments[0]->clearAlpha = state.clear[3];
        MTLDepthStencilState* depthState = nullptr;
        if (depth != nullptr)
        {
            pass->depthAttachment->setTexture(depth);
            pass->depthAttachment->loadAction = MTLLoadActionClear;
            pass->depthAttachment->clearDepth = state.clearDepth;
            auto* depthDescriptor = static_cast<MTLDepthStencilDescriptor*>(ClassNamed("MTLDepthStencilDescriptor")->New());
            depthDescriptor->depthCompareFunction = state.depthCompare;
            // Writing is on, so a second draw in the same pass is compared with the depth the
            // first one left, not with the clear value.
            depthDescriptor->depthWriteEnabled = true;
            depthState = m_Device->newDepthStencilStateWithDescriptor(depthDescriptor);
            depthDescriptor->release();
        }

        MTLCommandBuffer* commandBuffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
        pass->release();
        encoder->setRenderPipelineState(pipeline);
        if (depthState != nullptr)
            encoder->setDepthStencilState(depthState);
        encoder->setCullMode(state.cullMode);
        // Bound for every draw, as null when the state has no texture or sampler; fragmentMain is
        // used in the case without a texture.
        encoder->setFragmentTexture_atIndex(state.texture, 0);
        encoder->setFragmentSamplerState_atIndex(state.sampler, 0);
        encoder->setFrontFacingWinding(state.winding);
        std::vector<MTLBuffer*> buffers;
        std::vector<MTLDepthStencilState*> stencilStates;
        for (size_t d = 0; d < draws.size(); ++d)
        {
            const std::vector<RasterVertex>& vertices = draws[d];
            // Draws beyond the end of the list keep the state of the draw before them. A state set
            // here replaces the depth state set before the loop, so a test should use depth or
            // stencil, not both. Each entry must hold three numbers.
            if (d < state.stencil.size())
            {
                auto* face = static_cast<MTLStencilDescriptor*>(ClassNamed("MTLStencilDescriptor")->New());
                face->stencilCompareFunction = state.stencil[d][0];
                face->depthStencilPassOperation = state.stencil[d][1];
                auto* stencilDescriptor = static_cast<MTLDepthStencilDescriptor*>(ClassNamed("MTLDepthStencilDescriptor")->New());
                // Front and back get the same description, so the winding of the triangles does
                // not affect a stencil test.
                stencilDescriptor->setFrontFaceStencil(face);
                stencilDescriptor->setBackFaceStencil(face);
                face->release();
                stencilStates.push_back(m_Device->newDepthStencilStateWithDescriptor(stencilDescriptor));
                stencilDescriptor->release();
                encoder->setDepthStencilState(stencilStates.back());
                // The reference belongs to the encoder and not to the state object, so it has to
                // be set again for each draw.
                encoder->setStencilReferenceValue(state.stencil[d][2]);
            }
            MTLBuffer* buffer = m_Device->newBufferWithBytes_length_options(vertices.data(), vertices.size() * sizeof(RasterVertex), 0);
            encoder->setVertexBuffer_offset_atIndex(buffer, 0, 0);
            encoder->drawPrimitives_vertexStart_vertexCount_instanceCount(MTLPrimitiveTypeTriangle, 0, vertices.size(), 1);
            // Kept until the command buffer has completed, because the draws are run after commit
            // and not while they are encoded.
            buffers.push_back(buffer);
        }
        encoder->endEncoding();
        commandBuffer->commit();
        // The pixels are read by the CPU just below; without the wait they could be read before
        // the pass has run.
        commandBuffer->waitUntilCompleted();
        const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(state.format);
        // Rows are packed without padding, so channel c of pixel (x, y) lies at (y * size + x) *
        // blockBytes + c. The tests index the result that way, with 4 bytes per pixel for the RGBA
        // formats.
        std::vector<uint8_t> bytes(size_t(size) * size * info.blockBytes);
        target->getBytes_bytesPerRow_fromRegion_mipmapLevel(bytes.data(), size * info.blockBytes, MTLRegionMake2D(0, 0, size, size), 0);
        for (MTLBuffer* buffer : buffers)
            buffer->release();
        for (MTLDepthStencilState* stencilState : stencilStates)
            stencilState->release();
        // These four may be null, depending on the state, and go through MTLRelease; target and
        // pipeline are made for every draw and are released directly.
        MTLRelease(multisampled);
        MTLRelease(stencil);
        MTLRelease(depthState);
        MTLRelease(depth);
        target->release();
        pipeline->release();
        return bytes;
    }

    // Looks for the text anywhere within a line, so a test does not depend on what the trace puts
    // before or after it.
    static bool Traced(const std::vector<std::string>& trace, const std::string& text)
    {
        for (const std::string& line : trace)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    // The fixture shader as read by SetUp; Draw compiles a library from it on every call.
    std::string m_Source;
};

// Two triangles sharing the diagonal through pixel centres, added with
// one/one at 0.25: every pixel exactly once (64), none twice (128) or never.
TEST_F(MetalRasterizer, TheTopLeftRuleCoversEachPixelOfASharedDiagonalOnce)
{
    RasterState state;
    // Without blending a pixel covered by both triangles would still read 64, and the test could
    // not tell it from one covered once.
    state.additive = true;
    // 0.25 * 255 is 63.75, which rounds to 64. Alpha carries it too, so every byte of the target
    // has the same expected value.
    const float q = 0.25f;
    const std::vector<uint8_t> bytes = Draw({{At(-1, -1, 0.5f, q, q, q, q), At(-1, 1, 0.5f, q, q, q, q), At(1, 1, 0.5f, q, q, q, q),
                                              At(-1, -1, 0.5f, q, q, q, q), At(1, 1, 0.5f, q, q, q, q), At(1, -1, 0.5f, q, q, q, q)}},
                                            state);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 64) << "pixel " << i / 4;
}

// Depth runs from -0.5 at the left edge to 1.5 at the right: only the
// columns whose centres lie between the near and far planes are drawn.
TEST_F(MetalRasterizer, ATriangleCrossingTheNearPlaneIsClipped)
{
    const std::vector<uint8_t> bytes =
        Draw({{At(-1, -1, -0.5f), At(-1, 1, -0.5f), At(1, 1, 1.5f), At(-1, -1, -0.5f), At(1, 1, 1.5f), At(1, -1, 1.5f)}}, RasterState());
    // The depth at a column's centre is -0.5 + 2 * (x + 0.5) / 8: -0.125 at x = 1, 0.125 at 2,
    // 0.875 at 5 and 1.125 at 6. No centre falls on a plane, so rounding cannot move the limits.
    // No depth attachment is involved; the clipping alone removes the columns.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(bytes[size_t(y * 8 + x) * 4], x >= 2 && x <= 5 ? 255 : 0) << x << " " << y;
}

// A triangle clockwise on the target is front-facing with the clockwise
// winding; inverting the projection's y turns it, so the device flips the
// winding with it.
TEST_F(MetalRasterizer, WindingFlipsWithAnInvertedProjection)
{
    // Each expectation follows from two questions: whether the triangle's turn on the target
    // matches the winding that counts as front, and whether that side is culled. With flipY at -1
    // the triangle turns counter-clockwise, so the clockwise winding makes it a back face and back
    // culling drops it. The last row culls nothing and is drawn either way.
    const struct
    {
        float flipY;
        uint32_t winding;
        uint32_t cull;
        bool drawn;
    } kRows[] = {
        {1, MTLWindingClockwise, MTLCullModeBack, true},         {1, MTLWindingClockwise, MTLCullModeFront, false},
        {-1, MTLWindingClockwise, MTLCullModeBack, false},       {-1, MTLWindingCounterClockwise, MTLCullModeBack, true},
        {1, MTLWindingCounterClockwise, MTLCullModeBack, false}, {-1, MTLWindingCounterClockwise, MTLCullModeNone, true},
    };
    for (const auto& row : kRows)
    {
        RasterState state;
        state.winding = row.winding;
        state.cullMode = row.cull;
        // (-1, 1) → (1, 1) → (1, -1): clockwise on the target, y running down;
        // the diagonal is a left edge, so 8 + 7 + ... + 1 pixels.
        const std::vector<uint8_t> bytes = Draw({{At(-1, row.flipY), At(1, row.flipY), At(1, -row.flipY)}}, state);
        size_t covered = 0;
        for (size_t i = 0; i < bytes.size(); i += 4)
            covered += bytes[i] == 255 ? 1 : 0;
        // Both orientations give 36, since the diagonal bounds the triangle on its left in each
        // and its pixels are included. Comparing the count, not just whether anything was drawn,
        // also catches a flipped triangle with a changed edge.
        EXPECT_EQ(covered, row.drawn ? 36u : 0u) << row.flipY << " " << row.winding << " " << row.cull;
    }
}

// Every row draws the same quad over a target cleared to 0.2, so a byte shows whether its channel
// was written (1, 0.6 or 0.2 converted to the format) or left at the clear value of 51. Bytes are
// listed in memory order: mask 8 lets red through, which a BGRA target holds in its third byte.
TEST_F(MetalRasterizer, WriteMasksAndFormatsDecideWhatIsWritten)
{
    const std::vector<RasterVertex> quad = {At(-1, -1, 0.5f, 1, 0.6f, 0.2f, 1), At(-1, 1, 0.5f, 1, 0.6f, 0.2f, 1),
                                            At(1, 1, 0.5f, 1, 0.6f, 0.2f, 1),   At(-1, -1, 0.5f, 1, 0.6f, 0.2f, 1),
                                            At(1, 1, 0.5f, 1, 0.6f, 0.2f, 1),   At(1, -1, 0.5f, 1, 0.6f, 0.2f, 1)};
    const struct
    {
        uint32_t format;
        uint32_t writeMask;
        std::vector<uint8_t> pixel;
    } kRows[] = {
        // Mask 14 is red, green and blue: the cleared alpha (0.2) stays.
        {MTLPixelFormatRGBA8Unorm, 14, {255, 153, 51, 51}},
        {MTLPixelFormatRGBA8Unorm, 0xF, {255, 153, 51, 255}},
        {MTLPixelFormatBGRA8Unorm, 8, {51, 51, 255, 51}},
        {MTLPixelFormatR8Unorm, 0xF, {255}},
        // sRGB encoded on write: 0.6 → 203, 0.2 → 124; alpha stays linear.
        {MTLPixelFormatRGBA8Unorm_sRGB, 0xF, {255, 203, 124, 255}},
    };
    for (const auto& row : kRows)
    {
        RasterState state;
        state.format = row.format;
        state.writeMask = row.writeMask;
        // A clear value other than 0 and 1 makes a masked channel recognisable; at 0 an unwritten
        // channel could be mistaken for one written as black.
        for (double& c : state.clear)
            c = 0.2;
        const std::vector<uint8_t> bytes = Draw({quad}, state, 2);
        // Compares one pixel, as the quad covers the target evenly. The length of the expected
        // vector is the format's pixel size, which for R8 is a single byte.
        const std::vector<uint8_t> first(bytes.begin(), bytes.begin() + long(row.pixel.size()));
        EXPECT_EQ(first, row.pixel) << row.format << " " << row.writeMask;
    }
}

// The second quad replaces the first only where its depth passes the
// compare against what the first wrote (the first passes against the clear).
TEST_F(MetalRasterizer, DepthComparesAndWrites)
{
    // Covers the whole target at one depth. The red value tells the quads apart: 1.0 reads as 255
    // and 0.2 as 51, so 51 means that the second quad passed.
    auto quad = [](float z, float red)
    {
        return std::vector<RasterVertex>{At(-1, -1, z, red, 0, 0, 1), At(-1, 1, z, red, 0, 0, 1), At(1, 1, z, red, 0, 0, 1),
                                         At(-1, -1, z, red, 0, 0, 1), At(1, 1, z, red, 0, 0, 1),  At(1, -1, z, red, 0, 0, 1)};
    };
    const struct
    {
        uint32_t compare;
        double clearDepth;
        float secondDepth;
        // Traced for compare 1, less: the first quad's 0.5 passes against the clear of 1.0 and is
        // stored, then 0.3 passes against 0.5 and gives 51, while 0.7 fails and leaves 255. For 4,
        // greater, the clear is 0.0 so that the first quad passes too, and for 2, equal, it is
        // 0.5, a value that a float holds exactly.
        uint8_t red;
    } kRows[] = {{1, 1.0, 0.3f, 51}, {1, 1.0, 0.7f, 255}, {4, 0.0, 0.7f, 51}, {4, 0.0, 0.3f, 255}, {2, 0.5, 0.5f, 51}, {2, 0.5, 0.3f, 255}};
    for (const auto& row : kRows)
    {
        RasterState state;
        state.depthCompare = row.compare;
        state.clearDepth = row.clearDepth;
        const std::vector<uint8_t> bytes = Draw({quad(0.5f, 1.0f), quad(row.secondDepth, 0.2f)}, state, 2);
        EXPECT_EQ(bytes[0], row.red) << row.compare << " " << row.secondDepth;
    }
}

// A left-half quad writes 1 (always, replace); a full quad then draws where
// the stencil equals 1.
TEST_F(MetalRasterizer, StencilWrittenThenTestedEqual)
{
    RasterState state;
    // One entry per draw, each with compare, pass operation and reference. The first passes
    // everywhere and stores 1; the second passes where it finds 1 and keeps the stencil as it is.
    state.stencil = {{7, 2, 1}, {2, 0, 1}};
    // Drawn in black, so the red of 255 expected on the left can only come from the second quad.
    // Its right edge at x = 0 falls on the boundary between columns 3 and 4.
    const std::vector<RasterVertex> left = {At(-1, -1, 0.5f, 0, 0, 0, 1), At(-1, 1, 0.5f, 0, 0, 0, 1), At(0, 1, 0.5f, 0, 0, 0, 1),
                                            At(-1, -1, 0.5f, 0, 0, 0, 1), At(0, 1, 0.5f, 0, 0, 0, 1),  At(0, -1, 0.5f, 0, 0, 0, 1)};
    const std::vector<RasterVertex> full = {At(-1, -1), At(-1, 1), At(1, 1), At(-1, -1), At(1, 1), At(1, -1)};
    const std::vector<uint8_t> bytes = Draw({left, full}, state);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bytes[size_t(3 * 8 + x) * 4], x < 4 ? 255 : 0) << x;
}

// Four samples at the standard positions, resolved by their average: a pixel
// the diagonal halves holds two of them.
TEST_F(MetalRasterizer, FourSamplesResolveToTheirCoverage)
{
    RasterState state;
    state.samples = 4;
    // The diagonal runs from the top left to the bottom right, through the pixels with x == y. Two
    // of four samples at 255 average to 127.5, which is stored as 128; pixels above the diagonal
    // have all four and those below have none.
    const std::vector<uint8_t> bytes = Draw({{At(-1, 1), At(1, 1), At(1, -1)}}, state);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(bytes[size_t(y * 8 + x) * 4], x > y ? 255 : x == y ? 128 : 0) << x << " " << y;
}

// A 2 × 2 texture over a 4 × 4 target, the coordinates running 0 to 1 (or
// 1 to 2 for repeat): nearest gives each texel 2 × 2 pixels, linear weighs
// texel centres, with texel values that are multiples of 64 so every
// filtered value is whole.
TEST_F(MetalRasterizer, TexturesAreSampledNearestOrLinearWithTheirAddressModes)
{
    auto* descriptor = static_cast<MTLTextureDescriptor*>(ClassNamed("MTLTextureDescriptor")->New());
    // The pixel format stays at the descriptor's default, which has to agree with the four-byte
    // texels below.
    descriptor->width = descriptor->height = 2;
    MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
    descriptor->release();
    // Red: 0 and 64 in the first row, 128 and 192 in the second.
    const uint8_t texels[16] = {0, 0, 0, 255, 64, 0, 0, 255, 128, 0, 0, 255, 192, 0, 0, 255};
    texture->replaceRegion_mipmapLevel_withBytes_bytesPerRow(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 8);
    // Traced along the first row: the pixel centres lie at u = 0.125, 0.375, 0.625 and 0.875, or
    // 0.25 to 1.75 in texels. Linear measures from texel centres, so 0.25 to the right of texel 0
    // gives 64 / 4 = 16 and 0.75 gives 48, with the ends clamped to 0 and 64. With repeat the
    // first pixel takes a quarter of the opposite column (16) and a quarter of the opposite row
    // (32), which makes 48.
    const struct
    {
        uint32_t filter;
        uint32_t address;
        float offset;
        uint8_t row0[4];
        uint8_t row1[4];
    } kRows[] = {
        {0, 0, 0.0f, {0, 0, 64, 64}, {0, 0, 64, 64}},
        // The second row weighs the second texel row by a quarter (+32).
        {1, 0, 0.0f, {0, 16, 48, 64}, {32, 48, 80, 96}},
        // Repeat from 1: the same texels; linear wraps at the edges.
        {0, 2, 1.0f, {0, 0, 64, 64}, {0, 0, 64, 64}},
        {1, 2, 1.0f, {48, 48, 80, 80}, {48, 48, 80, 80}},
    };
    for (const auto& row : kRows)
    {
        auto* samplerDescriptor = static_cast<MTLSamplerDescriptor*>(ClassNamed("MTLSamplerDescriptor")->New());
        samplerDescriptor->minFilter = samplerDescriptor->magFilter = row.filter;
        samplerDescriptor->sAddressMode = samplerDescriptor->tAddressMode = row.address;
        MTLSamplerState* sampler = m_Device->newSamplerStateWithDescriptor(samplerDescriptor);
        samplerDescriptor->release();
        RasterState state;
        state.texture = texture;
        state.sampler = sampler;
        // Shifts both coordinates by a whole texture, so under repeat they address the same
        // texels, and a clamp would show at once.
        const float o = row.offset;
        // Colour red and green carry u and v; v runs down with the target's rows.
        const std::vector<RasterVertex> quad = {At(-1, -1, 0.5f, o, o + 1), At(-1, 1, 0.5f, o, o),    At(1, 1, 0.5f, o + 1, o),
                                                At(-1, -1, 0.5f, o, o + 1), At(1, 1, 0.5f, o + 1, o), At(1, -1, 0.5f, o + 1, o + 1)};
        const std::vector<uint8_t> bytes = Draw({quad}, state, 4);
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(bytes[size_t(x) * 4], row.row0[x]) << row.filter << " " << row.address << " x " << x;
            // The second row of the 4 × 4 target starts at pixel 4. With nearest it lies in the
            // first texel row as well, so its values repeat those of the first row.
            EXPECT_EQ(bytes[size_t(4 + x) * 4], row.row1[x]) << row.filter << " " << row.address << " x " << x;
        }
        // Draw has waited for its commands, so nothing still uses the sampler; the texture is kept
        // until the last row is done.
        sampler->release();
    }
    texture->release();
}

// A draw that cannot be run has to leave the cleared target behind and name its reason in the
// trace. The pipeline is still created in both cases, as Draw expects, so the refusal shows at the
// draw and not earlier.
TEST_F(MetalRasterizer, DrawsItCannotRunAreTracedNotDrawn)
{
    const std::vector<RasterVertex> triangle = {At(-1, -1), At(-1, 1), At(1, 1)};
    {
        RasterState state;
        state.format = MTLPixelFormatRG8Unorm;
        const std::vector<uint8_t> bytes = Draw({triangle}, state);
        // The clear colour is all zeros and the triangle is white, so any pixel drawn would show
        // up as a nonzero byte.
        EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0));
        EXPECT_TRUE(Traced(TakeMetalTrace(), "draw not rasterised: colour format 30 is not rasterised"));
    }
    {
        RasterState state;
        // The library and both functions are still made from the changed text. The trace names
        // vertexMain, the first of the two functions found without a body.
        state.bodiless = true;
        const std::vector<uint8_t> bytes = Draw({triangle}, state);
        EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0));
        EXPECT_TRUE(Traced(TakeMetalTrace(), "draw not rasterised: function vertexMain has no compiled body"));
    }
}
} // namespace
