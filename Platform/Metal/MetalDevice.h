#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Metal/MetalRasterizer.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/Metal/MetalStates.h"

// The Metal stand-in's device, queue, command buffers and encoders. Every call
// writes one trace line. Committed command buffers complete in the order they
// were enqueued on the device's GPU thread, after the settable delay or, while
// completions are held, when a test releases them; there the GPU thread runs
// their work (load and store actions, resolves, blits) and then their
// completion handlers. Draws are rasterised there (MetalRasterizer.h) in
// encoding order, and so are dispatches.

class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;

// Something a command buffer presents: called on the GPU thread when the
// presenting command buffer has completed its work.
class MTLDrawable : public MTLObject
{
public:
    using MTLObject::MTLObject;
    virtual void PresentCompleted() = 0;
};

class MTLCommandEncoder : public MTLObject
{
public:
    MTLCommandEncoder(const char* className, MTLCommandBuffer& commandBuffer);
    void endEncoding();
    bool IsOpen() const { return m_Open; }

protected:
    // What the encoder adds to the command buffer when it ends.
    virtual void Ended() {}
    // False, validated, after endEncoding.
    bool CheckOpen(const char* call);
    // CheckOpen, and false, validated, for an index above the maximum.
    bool CheckIndex(const char* call, uint64_t index, uint64_t maximum);
    void Trace(const std::string& call);
    MTLCommandBuffer& m_CommandBuffer;
    bool m_Open = true;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer& commandBuffer, const MTLRenderPassDescriptor& descriptor);
    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setStencilReferenceValue(uint32_t value);
    void setVertexBuffer_offset_atIndex(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setFragmentBuffer_offset_atIndex(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setVertexBufferOffset_atIndex(uint64_t offset, uint64_t index);
    void setFragmentBufferOffset_atIndex(uint64_t offset, uint64_t index);
    void setVertexTexture_atIndex(MTLTexture* texture, uint64_t index);
    void setFragmentTexture_atIndex(MTLTexture* texture, uint64_t index);
    void setVertexSamplerState_atIndex(MTLSamplerState* sampler, uint64_t index);
    void setFragmentSamplerState_atIndex(MTLSamplerState* sampler, uint64_t index);
    void setViewport(double originX, double originY, double width, double height, double znear, double zfar);
    void setScissorRect(uint64_t x, uint64_t y, uint64_t width, uint64_t height);
    void setCullMode(uint32_t mode);
    void setFrontFacingWinding(uint32_t winding);
    void setTriangleFillMode(uint32_t mode);
    void setDepthBias_slopeScale_clamp(float bias, float slope, float clamp);
    void setBlendColorRed_green_blue_alpha(float red, float green, float blue, float alpha);
    void drawPrimitives_vertexStart_vertexCount_instanceCount(uint32_t primitive, uint64_t start, uint64_t count, uint64_t instances);
    void drawIndexedPrimitives_indexCount_indexType_indexBuffer_indexBufferOffset_instanceCount(uint32_t primitive, uint64_t count,
                                                                                                uint32_t indexType, MTLBuffer* indexBuffer,
                                                                                                uint64_t offset, uint64_t instances);
    // The counts are read from the buffer when the GPU thread runs the draw:
    // vertex count, instance count, vertex start, base instance (4 words);
    // indexed, index count, instance count, index start, base vertex, base
    // instance (5 words). Base vertex and base instance must be 0.
    void drawPrimitives_indirectBuffer_indirectBufferOffset(uint32_t primitive, MTLBuffer* indirectBuffer, uint64_t indirectOffset);
    void drawIndexedPrimitives_indexType_indexBuffer_indexBufferOffset_indirectBuffer_indirectBufferOffset(
        uint32_t primitive, uint32_t indexType, MTLBuffer* indexBuffer, uint64_t indexOffset, MTLBuffer* indirectBuffer,
        uint64_t indirectOffset);

private:
    void Ended() override;
    // The draw with its counts from the indirect buffer's words at the GPU
    // thread's turn; false when the arguments lie outside the buffer.
    bool AddIndirectDraw(MetalDrawCall draw, const char* call, MTLBuffer* indirectBuffer, uint64_t indirectOffset, uint64_t words);
    bool CheckDraw(const char* call);
    // The draw as the GPU thread runs it, with what is set now.
    void AddDraw(MetalDrawCall draw);
    bool m_HasPipeline = false;
    std::function<void()> m_Store;
    MetalDrawCall m_State;
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer& commandBuffer);
    void copyFromTexture_sourceSlice_sourceLevel_sourceOrigin_sourceSize_toTexture_destinationSlice_destinationLevel_destinationOrigin(
        MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
        uint64_t destinationSlice, uint64_t destinationLevel, MTLOrigin destinationOrigin);
    void
    copyFromBuffer_sourceOffset_sourceBytesPerRow_sourceBytesPerImage_sourceSize_toTexture_destinationSlice_destinationLevel_destinationOrigin(
        MTLBuffer* source, uint64_t sourceOffset, uint64_t sourceBytesPerRow, uint64_t sourceBytesPerImage, MTLSize sourceSize,
        MTLTexture* destination, uint64_t destinationSlice, uint64_t destinationLevel, MTLOrigin destinationOrigin);
    void
    copyFromTexture_sourceSlice_sourceLevel_sourceOrigin_sourceSize_toBuffer_destinationOffset_destinationBytesPerRow_destinationBytesPerImage(
        MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, MTLOrigin sourceOrigin, MTLSize sourceSize, MTLBuffer* destination,
        uint64_t destinationOffset, uint64_t destinationBytesPerRow, uint64_t destinationBytesPerImage);
    void copyFromBuffer_sourceOffset_toBuffer_destinationOffset_size(MTLBuffer* source, uint64_t sourceOffset, MTLBuffer* destination,
                                                                     uint64_t destinationOffset, uint64_t size);
    void generateMipmapsForTexture(MTLTexture* texture);
};

class MTLComputeCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLComputeCommandEncoder(MTLCommandBuffer& commandBuffer);
    void setComputePipelineState(MTLComputePipelineState* state);
    void setBuffer_offset_atIndex(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setTexture_atIndex(MTLTexture* texture, uint64_t index);
    void setSamplerState_atIndex(MTLSamplerState* sampler, uint64_t index);
    void dispatchThreadgroups_threadsPerThreadgroup(MTLSize groups, MTLSize threads);

private:
    MTLComputePipelineState* m_Pipeline = nullptr;
    MetalStageBindings m_Bindings;
};

// Status: 0 not enqueued, 1 enqueued, 2 committed, 3 scheduled, 4 completed.
class MTLCommandBuffer : public MTLObject
{
public:
    MTLCommandBuffer(MTLCommandQueue& queue);
    ~MTLCommandBuffer() override;

    void enqueue();
    void commit();
    void waitUntilCompleted();
    void addCompletedHandler(std::function<void(MTLCommandBuffer*)> handler);
    void presentDrawable(MTLDrawable* drawable);
    uint32_t status() const;
    // New encoders (autoreleased, as the platform's are); nil while another is open.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    MTLComputeCommandEncoder* computeCommandEncoder();

    // For the encoders: work for the GPU thread, the objects it keeps alive
    // until completion, and the end of the open encoder.
    void AddWork(std::function<void()> work);
    void Keep(MTLObject* object);
    void EncoderEnded(MTLCommandEncoder* encoder);
    MTLDevice& Device() const;

private:
    friend class MTLDevice;
    bool CanOpenEncoder(const char* call);
    // On the GPU thread: the work, then the drawables, then the handlers.
    void Execute();

    MTLCommandQueue& m_Queue;
    MTLCommandEncoder* m_OpenEncoder = nullptr;
    std::vector<std::function<void()>> m_Work;
    std::vector<MTLObject*> m_Kept;
    std::vector<MTLDrawable*> m_Drawables;
    std::vector<std::function<void(MTLCommandBuffer*)>> m_Handlers;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Completed;
    uint32_t m_Status = 0;
};

class MTLCommandQueue : public MTLObject
{
public:
    explicit MTLCommandQueue(MTLDevice& device);
    ~MTLCommandQueue() override;
    // A new command buffer, autoreleased.
    MTLCommandBuffer* commandBuffer();
    MTLDevice& Device() const { return m_Device; }

private:
    MTLDevice& m_Device;
};

class MTLDevice : public MTLObject
{
public:
    MTLDevice();
    ~MTLDevice() override;

    // The answers, settable by tests.
    const std::string& name() const { return m_Name; }
    bool supportsFeatureSet(uint32_t featureSet) const;
    bool supportsTextureSampleCount(uint64_t count) const;
    bool respondsToSelector(const char* selector) const;
    uint64_t maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
    void SetName(std::string name) { m_Name = std::move(name); }
    void SetFeatureSet(uint32_t featureSet, bool supported);
    void SetSampleCountSupported(uint64_t count, bool supported);
    void SetAnswersSampleCountQuery(bool answers) { m_AnswersSampleCount = answers; }
    void SetMaxTotalThreadsPerThreadgroup(uint64_t count) { m_MaxThreads = count; }

    // New objects, each with one reference owned by the caller; nil on failure.
    MTLCommandQueue* newCommandQueue();
    MTLBuffer* newBufferWithLength_options(uint64_t length, uint64_t options);
    MTLBuffer* newBufferWithBytes_length_options(const void* bytes, uint64_t length, uint64_t options);
    MTLTexture* newTextureWithDescriptor(MTLTextureDescriptor* descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(MTLSamplerDescriptor* descriptor);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(MTLDepthStencilDescriptor* descriptor);
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor_error(MTLRenderPipelineDescriptor* descriptor, NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithDescriptor_error(MTLComputePipelineDescriptor* descriptor, NSError** error);
    // Reads the source with our MSL interface reader; nil with an error
    // (reason and line) when it cannot. A warning gives a library and an error.
    MTLLibrary* newLibraryWithSource_options_error(const char* source, MTLCompileOptions* options, NSError** error);

    // Test hooks: sources containing the text fail to compile (or warn) with the reason.
    void SetCompileFailure(std::string containing, std::string reason)
    {
        m_FailText = std::move(containing), m_FailReason = std::move(reason);
    }
    void SetCompileWarning(std::string containing, std::string reason)
    {
        m_WarnText = std::move(containing), m_WarnReason = std::move(reason);
    }

    // The GPU thread's pacing: completions after the delay, or held until
    // released one by one.
    void SetCompletionDelay(std::chrono::microseconds delay);
    void SetHoldCompletions(bool hold);
    void ReleaseCompletions(int32_t count);
    // Waits until every committed command buffer completed.
    void WaitUntilIdle();
    // Committed and not completed (a command buffer running its handlers has completed).
    int32_t PendingCommandBuffers() const;

    // For command buffers: order and submission.
    void Enqueued(MTLCommandBuffer* commandBuffer);
    void Committed(MTLCommandBuffer* commandBuffer);

private:
    void GpuThread();

    std::string m_Name = "Korva stand-in GPU";
    bool m_FeatureSets[16] = {};
    bool m_SampleCounts[65] = {};
    bool m_AnswersSampleCount = true;
    uint64_t m_MaxThreads = 1024;
    std::string m_FailText, m_FailReason, m_WarnText, m_WarnReason;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    // Enqueued in order; the front runs once committed.
    std::deque<MTLCommandBuffer*> m_Order;
    std::deque<bool> m_CommittedFlags;
    std::chrono::microseconds m_Delay{0};
    bool m_Hold = false;
    int32_t m_Released = 0;
    bool m_Stop = false;
    bool m_Executing = false;
    MTLCommandBuffer* m_ExecutingBuffer = nullptr;
    std::thread m_Thread;
};
