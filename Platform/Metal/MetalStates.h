/*
 * Declares the reference-counted objects that carry render, compute and sampling settings from the
 * code that fills them in to the states that hold them for drawing. Settings that a state must
 * keep sit in plain value structs, which the state copies without copying an object's base part.
 * Objects that cannot be copied that way, such as functions, are shared by reference: a function
 * goes from its library to a pipeline descriptor and on to the pipeline state, and each holder
 * releases its own reference. Pointer fields of the descriptors are meant to be set through their
 * setters, since the destructors release whatever they hold.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Metal/MetalObject.h"

class NSBundle;

// The descriptor and state classes of the Metal stand-in. Descriptors are made
// through their class handle, found by name in the stand-in's bundle
// (MetalStandInBundle()->ClassNamed("MTLSamplerDescriptor")); states are made
// by the device from them and keep what they were made with.

// A class of the bundle: its name and how to make a new instance.
struct MTLClassHandle
{
    const char* name;
    // Null for a class that can be found but not made on its own, such as
    // MTLVertexAttributeDescriptor. New calls it without a check, so it must be non-null before
    // New is used.
    MTLObject* (*make)();
    // alloc + init: an object with one reference, owned by the caller.
    MTLObject* New() const { return make(); }
};

// The loaded framework bundle of the stand-in, holding the descriptor classes.
NSBundle* MetalStandInBundle();

// Shared by the descriptor, which inherits it, and the depth-stencil state, which stores one copy
// per face.
struct MTLStencilValues
{
    // Compare functions run from 0, never, to 7, always, so by default the stencil test passes
    // everything.
    uint32_t stencilCompareFunction = 7;
    uint32_t stencilFailureOperation = 0;
    uint32_t depthFailureOperation = 0;
    uint32_t depthStencilPassOperation = 0;
    // All 32 bits are set, so no stencil bit is masked out unless the caller narrows the mask.
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

class MTLStencilDescriptor : public MTLObject, public MTLStencilValues
{
public:
    MTLStencilDescriptor() : MTLObject("MTLStencilDescriptor") {}
};

// The default depth test passes always and writes nothing, so an untouched descriptor leaves the
// depth buffer unused.
class MTLDepthStencilDescriptor : public MTLObject
{
public:
    MTLDepthStencilDescriptor() : MTLObject("MTLDepthStencilDescriptor") {}
    ~MTLDepthStencilDescriptor() override;
    void setFrontFaceStencil(MTLStencilDescriptor* stencil) { MTLAssign(frontFaceStencil, stencil); }
    void setBackFaceStencil(MTLStencilDescriptor* stencil) { MTLAssign(backFaceStencil, stencil); }
    uint32_t depthCompareFunction = 7;
    bool depthWriteEnabled = false;
    // Null means no stencil settings for that face; the state records this in hasFrontStencil or
    // hasBackStencil.
    MTLStencilDescriptor* frontFaceStencil = nullptr;
    MTLStencilDescriptor* backFaceStencil = nullptr;
    std::string label;
};

class MTLDepthStencilState : public MTLObject
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptor& descriptor);
    uint32_t depthCompareFunction;
    bool depthWriteEnabled;
    // Check these before reading front or back. With a flag false, the matching values are just
    // the defaults and did not come from a descriptor.
    bool hasFrontStencil, hasBackStencil;
    MTLStencilValues front, back;
    std::string label;
};

// The label is part of the values, so a sampler state keeps its descriptor's label along with the
// filters and address modes.
struct MTLSamplerValues
{
    // Filter and address numbers are those listed at MslSamplerDesc in MslEntry.h: the defaults
    // are nearest filtering, no mip filter and clamp to edge.
    uint32_t minFilter = 0;
    uint32_t magFilter = 0;
    uint32_t mipFilter = 0;
    uint32_t sAddressMode = 0;
    uint32_t tAddressMode = 0;
    uint32_t rAddressMode = 0;
    uint64_t maxAnisotropy = 1;
    float lodMinClamp = 0.0f;
    // The largest finite float, so by default the level of detail has no practical upper limit.
    float lodMaxClamp = 3.402823466e+38f;
    uint32_t compareFunction = 0;
    std::string label;
};

class MTLSamplerDescriptor : public MTLObject, public MTLSamplerValues
{
public:
    MTLSamplerDescriptor() : MTLObject("MTLSamplerDescriptor") {}
};

class MTLSamplerState : public MTLObject
{
public:
    // Only the MTLSamplerValues part of the descriptor is copied into description, so later edits
    // of the descriptor do not reach the state.
    explicit MTLSamplerState(const MTLSamplerDescriptor& descriptor) : MTLObject("MTLSamplerState"), description(descriptor) {}
    MTLSamplerValues description;
};

// Vertex formats 1–52 are the platform's; 0 is invalid.
class MTLVertexDescriptor : public MTLObject
{
public:
    // Valid attribute indices are 0 to 30. The layout count equals MslBindings::kBuffers, as
    // layouts are indexed by buffer slot.
    static constexpr int kMaxAttributes = 31;
    static constexpr int kMaxLayouts = 31;
    MTLVertexDescriptor() : MTLObject("MTLVertexDescriptor") {}
    // An attribute finds its layout through bufferIndex: with bufferIndex 2, offset 12 and a
    // stride of 32 in layouts[2], vertex 3 is read per vertex from byte 3 * 32 + 12 = 108 of
    // buffer 2.
    struct Attribute
    {
        // Stays 0 for a slot nobody described, which marks the attribute as unused.
        uint32_t format = 0;
        uint64_t offset = 0;
        uint64_t bufferIndex = 0;
    };
    struct Layout
    {
        uint64_t stride = 0;
        uint32_t stepFunction = 1;
        uint64_t stepRate = 1;
    };
    Attribute attributes[kMaxAttributes];
    Layout layouts[kMaxLayouts];
};

struct MslEntryBody;

// What our MSL interface reader found of an entry point: its kind (0 vertex,
// 1 fragment, 2 kernel), the attribute indices of its stage input, and the
// body compiled from the same source bytes (MslEntry.h), null when no program
// registered one: the function exists, and the GPU thread does not run it.
class MTLFunction : public MTLObject
{
public:
    // The name and attributes are moved in and have no setters, so one function object can be
    // shared by a library and several pipelines without changing under them.
    MTLFunction(std::string name, uint32_t functionType, std::vector<uint32_t> attributes, const MslEntryBody* body = nullptr)
        : MTLObject("MTLFunction"), m_Name(std::move(name)), m_Type(functionType), m_Attributes(std::move(attributes)), m_Body(body)
    {
    }
    const std::string& name() const { return m_Name; }
    uint32_t functionType() const { return m_Type; }
    const std::vector<uint32_t>& StageInputAttributes() const { return m_Attributes; }
    const MslEntryBody* Body() const { return m_Body; }

private:
    std::string m_Name;
    uint32_t m_Type;
    std::vector<uint32_t> m_Attributes;
    // Not owned and not released here; registered bodies have static storage.
    const MslEntryBody* m_Body;
};

// A plain struct, so that pipeline descriptors and states can embed eight of them and copy them by
// assignment.
struct MTLRenderPipelineColorAttachment
{
    uint32_t pixelFormat = 0;
    bool blendingEnabled = false;
    uint32_t sourceRGBBlendFactor = 1, destinationRGBBlendFactor = 0, rgbBlendOperation = 0;
    uint32_t sourceAlphaBlendFactor = 1, destinationAlphaBlendFactor = 0, alphaBlendOperation = 0;
    // Four bits, one per colour channel, all enabled by default.
    uint32_t writeMask = 0xF;
};

// Wraps one value as an object for code that makes attachments through the class handle; the
// pipeline descriptor itself embeds plain values.
class MTLRenderPipelineColorAttachmentDescriptor : public MTLObject
{
public:
    MTLRenderPipelineColorAttachmentDescriptor() : MTLObject("MTLRenderPipelineColorAttachmentDescriptor") {}
    MTLRenderPipelineColorAttachment value;
};

class MTLRenderPipelineDescriptor : public MTLObject
{
public:
    // Matches the render pass's attachment count and the eight colours of MslFragmentInvocation;
    // these sizes belong together.
    static constexpr int kMaxColorAttachments = 8;
    MTLRenderPipelineDescriptor() : MTLObject("MTLRenderPipelineDescriptor") {}
    ~MTLRenderPipelineDescriptor() override;
    void setVertexFunction(MTLFunction* function) { MTLAssign(vertexFunction, function); }
    void setFragmentFunction(MTLFunction* function) { MTLAssign(fragmentFunction, function); }
    void setVertexDescriptor(MTLVertexDescriptor* descriptor) { MTLAssign(vertexDescriptor, descriptor); }
    // The destructor releases these three pointers, so each must own a reference. Assigning a
    // field directly, without a retain, would release an object one time too many.
    MTLFunction* vertexFunction = nullptr;
    MTLFunction* fragmentFunction = nullptr;
    MTLVertexDescriptor* vertexDescriptor = nullptr;
    MTLRenderPipelineColorAttachment colorAttachments[kMaxColorAttachments];
    uint32_t depthAttachmentPixelFormat = 0;
    uint32_t stencilAttachmentPixelFormat = 0;
    uint64_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    std::string label;
};

class MTLRenderPipelineState : public MTLObject
{
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor);
    ~MTLRenderPipelineState() override;
    // What the GPU thread runs: the functions (retained) and the vertex
    // descriptor's values (hasVertexDescriptor false without one).
    MTLFunction* vertexFunction = nullptr;
    MTLFunction* fragmentFunction = nullptr;
    bool hasVertexDescriptor = false;
    // Meaningful only when hasVertexDescriptor is true; otherwise all slots keep their defaults.
    MTLVertexDescriptor::Attribute attributes[MTLVertexDescriptor::kMaxAttributes];
    MTLVertexDescriptor::Layout layouts[MTLVertexDescriptor::kMaxLayouts];
    MTLRenderPipelineColorAttachment colorAttachments[MTLRenderPipelineDescriptor::kMaxColorAttachments];
    // These fields have no default values and rely on the constructor's initialiser list, so
    // another constructor would have to set them too.
    uint32_t depthAttachmentPixelFormat, stencilAttachmentPixelFormat;
    uint64_t sampleCount;
    bool alphaToCoverageEnabled;
    std::string label;
};

class MTLComputePipelineDescriptor : public MTLObject
{
public:
    MTLComputePipelineDescriptor() : MTLObject("MTLComputePipelineDescriptor") {}
    ~MTLComputePipelineDescriptor() override;
    void setComputeFunction(MTLFunction* function) { MTLAssign(computeFunction, function); }
    MTLFunction* computeFunction = nullptr;
    std::string label;
};

class MTLComputePipelineState : public MTLObject
{
public:
    // The default argument allows a state without a kernel; computeFunction is then expected to be
    // null and must be checked before use.
    explicit MTLComputePipelineState(MTLFunction* function = nullptr)
        : MTLObject("MTLComputePipelineState"), computeFunction(MTLRetain(function))
    {
    }
    ~MTLComputePipelineState() override { MTLRelease(computeFunction); }
    // A fixed limit that does not depend on the kernel.
    uint64_t maxTotalThreadsPerThreadgroup = 1024;
    // The kernel the GPU thread runs (retained).
    MTLFunction* computeFunction = nullptr;
};

class MTLCompileOptions : public MTLObject
{
public:
    MTLCompileOptions() : MTLObject("MTLCompileOptions") {}
    bool fastMathEnabled = true;
};

// Load actions: 0 don't care, 1 load, 2 clear. Store actions: 0 don't care,
// 1 store, 2 resolve, 3 store and resolve.
class MTLTexture;
// The platform's encoder and pass constants.
enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};
// The values combine as bits: 1 stores, 2 resolves, and 3 = 1 + 2 does both.
enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
    MTLStoreActionStoreAndMultisampleResolve = 3,
};
enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};
enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};
enum MTLCullMode : uint32_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};
enum MTLWinding : uint32_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};
enum MTLTriangleFillMode : uint32_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

class MTLRenderPassAttachmentDescriptor : public MTLObject
{
public:
    // Derived attachments pass their own class name through, so the object carries the name of its
    // real class.
    explicit MTLRenderPassAttachmentDescriptor(const char* className = "MTLRenderPassAttachmentDescriptor") : MTLObject(className) {}
    ~MTLRenderPassAttachmentDescriptor() override;
    void setTexture(MTLTexture* value);
    void setResolveTexture(MTLTexture* value);
    MTLTexture* texture = nullptr;
    // Selects the mip level, array slice and depth plane of the texture; the resolve fields below
    // do the same for resolveTexture.
    uint64_t level = 0, slice = 0, depthPlane = 0;
    MTLTexture* resolveTexture = nullptr;
    uint64_t resolveLevel = 0, resolveSlice = 0, resolveDepthPlane = 0;
    // Both actions start at 0, don't care, so a caller who needs the old contents or the result
    // kept must say so.
    uint32_t loadAction = 0;
    uint32_t storeAction = 0;
};

class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    MTLRenderPassColorAttachmentDescriptor() : MTLRenderPassAttachmentDescriptor("MTLRenderPassColorAttachmentDescriptor") {}
    // Opaque black by default. As with the depth and stencil clear values, it applies only when
    // loadAction is MTLLoadActionClear.
    double clearRed = 0.0, clearGreen = 0.0, clearBlue = 0.0, clearAlpha = 1.0;
};

class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    MTLRenderPassDepthAttachmentDescriptor() : MTLRenderPassAttachmentDescriptor("MTLRenderPassDepthAttachmentDescriptor") {}
    // The far end of the 0 to 1 depth range.
    double clearDepth = 1.0;
};

class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    MTLRenderPassStencilAttachmentDescriptor() : MTLRenderPassAttachmentDescriptor("MTLRenderPassStencilAttachmentDescriptor") {}
    uint32_t clearStencil = 0;
};

class MTLRenderPassDescriptor : public MTLObject
{
public:
    static constexpr int kMaxColorAttachments = 8;
    MTLRenderPassDescriptor();
    ~MTLRenderPassDescriptor() override;
    // Filled by the constructor with one owned object per slot, so callers edit the attachments in
    // place and never see null. An unused slot is one whose texture is null.
    MTLRenderPassColorAttachmentDescriptor* colorAttachments[kMaxColorAttachments];
    MTLRenderPassDepthAttachmentDescriptor* depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor* stencilAttachment;
};

// A library of entry points and the error of a compilation.
class MTLLibrary : public MTLObject
{
public:
    MTLLibrary() : MTLObject("MTLLibrary") {}
    ~MTLLibrary() override;
    // A new function (one reference, the caller's), nil when there is no such entry point.
    MTLFunction* newFunctionWithName(const char* name);
    // Each entry holds one reference that the destructor releases, so whoever adds a function
    // hands its reference over. Null entries are not allowed, as lookup and destructor dereference
    // each one.
    std::vector<MTLFunction*> functions;
};

class NSError : public MTLObject
{
public:
    // Without a failureReason the second string is empty, not absent, so both getters can be
    // called on each error.
    NSError(std::string reason, int64_t line, std::string failureReason = std::string())
        : MTLObject("NSError"), m_Reason(std::move(reason)), m_FailureReason(std::move(failureReason)), m_Line(line)
    {
    }
    const std::string& localizedDescription() const { return m_Reason; }
    const std::string& localizedFailureReason() const { return m_FailureReason; }
    int64_t Line() const { return m_Line; }

private:
    std::string m_Reason;
    std::string m_FailureReason;
    int64_t m_Line;
};
