/*
 * Implements the parts of the Metal descriptors and states that deal with references, and the
 * bundle through which descriptor classes are looked up by name. A descriptor releases in its
 * destructor the objects its fields point to. A state's constructor copies the plain values out of
 * the descriptor and retains the functions it will need, so the descriptor can be changed or
 * released afterwards without touching the state. A library hands out its own function objects
 * with an extra reference, which pipeline descriptors and states then extend with theirs.
 */
#include "Platform/Metal/MetalStates.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Metal/MetalResources.h"

namespace
{
// Gives each class a maker of the same signature, so that one table can hold them all. The result
// is typed as the base MTLObject, and the caller casts it back to the class it asked for by name.
template <class T> MTLObject* Make()
{
    return new T();
}

// The bundle keeps pointers into this table, so it must have static storage. A new descriptor
// class needs a row here to be found by name.
const MTLClassHandle kClasses[] = {
    {"MTLDepthStencilDescriptor", &Make<MTLDepthStencilDescriptor>},
    {"MTLStencilDescriptor", &Make<MTLStencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &Make<MTLRenderPipelineDescriptor>},
    {"MTLComputePipelineDescriptor", &Make<MTLComputePipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &Make<MTLRenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &Make<MTLRenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &Make<MTLRenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &Make<MTLRenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &Make<MTLRenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &Make<MTLRenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &Make<MTLSamplerDescriptor>},
    {"MTLVertexDescriptor", &Make<MTLVertexDescriptor>},
    {"MTLVertexAttributeDescriptor", nullptr},
    {"MTLVertexBufferLayoutDescriptor", nullptr},
    {"MTLTextureDescriptor", &Make<MTLTextureDescriptor>},
    {"MTLCompileOptions", &Make<MTLCompileOptions>},
};
} // namespace

NSBundle* MetalStandInBundle()
{
    // Attribute and layout descriptors live inside their vertex descriptor
    // here; their classes are found but make nothing.
    static NSBundle* bundle = []
    {
        // Runs once, on the first call; threads that arrive meanwhile wait for it. The handles are
        // all added before Load, and the bundle is never deleted, so the returned pointer stays
        // valid.
        auto* made = new NSBundle();
        for (const MTLClassHandle& handle : kClasses)
            made->AddClass(handle.name, const_cast<MTLClassHandle*>(&handle));
        made->Load();
        return made;
    }();
    return bundle;
}

MTLDepthStencilDescriptor::~MTLDepthStencilDescriptor()
{
    MTLRelease(frontFaceStencil);
    MTLRelease(backFaceStencil);
}

MTLDepthStencilState::MTLDepthStencilState(const MTLDepthStencilDescriptor& descriptor)
    : MTLObject("MTLDepthStencilState"), depthCompareFunction(descriptor.depthCompareFunction),
      depthWriteEnabled(descriptor.depthWriteEnabled), hasFrontStencil(descriptor.frontFaceStencil != nullptr),
      hasBackStencil(descriptor.backFaceStencil != nullptr), label(descriptor.label)
{
    // Assigning through MTLStencilValues copies the numbers alone, not the descriptor's object
    // part. Without a descriptor the side keeps its default values and its flag stays false.
    if (hasFrontStencil)
        front = *descriptor.frontFaceStencil;
    if (hasBackStencil)
        back = *descriptor.backFaceStencil;
}
MTLRenderPipelineDescriptor::~MTLRenderPipelineDescriptor()
{
    MTLRelease(vertexFunction);
    MTLRelease(fragmentFunction);
    MTLRelease(vertexDescriptor);
}

MTLRenderPipelineState::MTLRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor)
    : MTLObject("MTLRenderPipelineState"), depthAttachmentPixelFormat(descriptor.depthAttachmentPixelFormat),
      stencilAttachmentPixelFormat(descriptor.stencilAttachmentPixelFormat), sampleCount(descriptor.sampleCount),
      alphaToCoverageEnabled(descriptor.alphaToCoverageEnabled), label(descriptor.label)
{
    // Colour attachments are plain values, so a copy of all eight slots needs no reference
    // counting.
    for (int i = 0; i < MTLRenderPipelineDescriptor::kMaxColorAttachments; ++i)
        colorAttachments[i] = descriptor.colorAttachments[i];
    vertexFunction = MTLRetain(descriptor.vertexFunction);
    fragmentFunction = MTLRetain(descriptor.fragmentFunction);
    // The vertex descriptor is copied slot by slot rather than retained, which is why the
    // destructor releases the two functions and nothing else.
    if (descriptor.vertexDescriptor != nullptr)
    {
        hasVertexDescriptor = true;
        for (int i = 0; i < MTLVertexDescriptor::kMaxAttributes; ++i)
            attributes[i] = descriptor.vertexDescriptor->attributes[i];
        for (int i = 0; i < MTLVertexDescriptor::kMaxLayouts; ++i)
            layouts[i] = descriptor.vertexDescriptor->layouts[i];
    }
}

MTLRenderPipelineState::~MTLRenderPipelineState()
{
    MTLRelease(vertexFunction);
    MTLRelease(fragmentFunction);
}

MTLComputePipelineDescriptor::~MTLComputePipelineDescriptor()
{
    MTLRelease(computeFunction);
}

MTLRenderPassAttachmentDescriptor::~MTLRenderPassAttachmentDescriptor()
{
    MTLRelease(texture);
    MTLRelease(resolveTexture);
}

// MTLTexture is only forward-declared in the header, so the members that work on textures are
// defined here.
void MTLRenderPassAttachmentDescriptor::setTexture(MTLTexture* value)
{
    MTLAssign(texture, value);
}

void MTLRenderPassAttachmentDescriptor::setResolveTexture(MTLTexture* value)
{
    MTLAssign(resolveTexture, value);
}

MTLRenderPassDescriptor::MTLRenderPassDescriptor()
    : MTLObject("MTLRenderPassDescriptor"), depthAttachment(new MTLRenderPassDepthAttachmentDescriptor()),
      stencilAttachment(new MTLRenderPassStencilAttachmentDescriptor())
{
    // Iterates by reference to the pointer, because the array has no initial values and each slot
    // must receive its own object. The single reference from new belongs to this descriptor.
    for (MTLRenderPassColorAttachmentDescriptor*& attachment : colorAttachments)
        attachment = new MTLRenderPassColorAttachmentDescriptor();
}

MTLRenderPassDescriptor::~MTLRenderPassDescriptor()
{
    // There is no null check: the constructor filled each slot, and a slot must still hold an
    // owned object here.
    for (MTLRenderPassColorAttachmentDescriptor* attachment : colorAttachments)
        attachment->release();
    depthAttachment->release();
    stencilAttachment->release();
}

MTLLibrary::~MTLLibrary()
{
    // Drops the library's reference only; a function that a caller or a pipeline state has
    // retained lives on.
    for (MTLFunction* function : functions)
        function->release();
}

MTLFunction* MTLLibrary::newFunctionWithName(const char* name)
{
    // The first match wins if two functions share a name. The same object is returned on each
    // call, with one more reference, so two calls for one name need two releases.
    for (MTLFunction* function : functions)
        if (function->name() == name)
        {
            MetalTrace(TraceName() + " newFunctionWithName:" + name + " = " + function->TraceName());
            return static_cast<MTLFunction*>(function->retain());
        }
    MetalTrace(TraceName() + " newFunctionWithName:" + name + " = nil");
    return nullptr;
}
