#pragma once

class NSBundle;
struct MTLClassHandle;

// The Metal classes the back end makes its descriptors from, looked up by
// name in the framework bundle when the device is created.
struct MetalClasses
{
    const MTLClassHandle* depthStencilDescriptor = nullptr;
    const MTLClassHandle* stencilDescriptor = nullptr;
    const MTLClassHandle* renderPipelineDescriptor = nullptr;
    const MTLClassHandle* computePipelineDescriptor = nullptr;
    const MTLClassHandle* renderPipelineColorAttachmentDescriptor = nullptr;
    const MTLClassHandle* renderPassDescriptor = nullptr;
    const MTLClassHandle* renderPassAttachmentDescriptor = nullptr;
    const MTLClassHandle* renderPassColorAttachmentDescriptor = nullptr;
    const MTLClassHandle* renderPassDepthAttachmentDescriptor = nullptr;
    const MTLClassHandle* renderPassStencilAttachmentDescriptor = nullptr;
    const MTLClassHandle* samplerDescriptor = nullptr;
    const MTLClassHandle* vertexDescriptor = nullptr;
    const MTLClassHandle* vertexAttributeDescriptor = nullptr;
    const MTLClassHandle* vertexBufferLayoutDescriptor = nullptr;
    const MTLClassHandle* textureDescriptor = nullptr;
    const MTLClassHandle* compileOptions = nullptr;
};

// Fills the classes from the bundle (null leaves them null).
void LookUpMetalClasses(const NSBundle* bundle, MetalClasses& classes);
