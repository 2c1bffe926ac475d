/*
 * Resolves Metal's descriptor and compile-option classes by name and stores the handles in one
 * table. Each call writes every entry, so a later call with a null bundle clears handles found
 * earlier. MetalSamplerCache keeps a reference to such a table, which therefore has to be filled
 * before the first sampler state is made.
 */
#include "Runtime/GfxDevice/metal/MetalClasses.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Metal/MetalStates.h"

void LookUpMetalClasses(const NSBundle* bundle, MetalClasses& classes)
{
    // The cast gives every class the same handle type, so only the name string ties a field to its
    // class; change both together.
    const auto find = [bundle](const char* name)
    { return bundle != nullptr ? static_cast<const MTLClassHandle*>(bundle->ClassNamed(name)) : nullptr; };
    classes.depthStencilDescriptor = find("MTLDepthStencilDescriptor");
    classes.stencilDescriptor = find("MTLStencilDescriptor");
    classes.renderPipelineDescriptor = find("MTLRenderPipelineDescriptor");
    classes.computePipelineDescriptor = find("MTLComputePipelineDescriptor");
    classes.renderPipelineColorAttachmentDescriptor = find("MTLRenderPipelineColorAttachmentDescriptor");
    classes.renderPassDescriptor = find("MTLRenderPassDescriptor");
    classes.renderPassAttachmentDescriptor = find("MTLRenderPassAttachmentDescriptor");
    classes.renderPassColorAttachmentDescriptor = find("MTLRenderPassColorAttachmentDescriptor");
    classes.renderPassDepthAttachmentDescriptor = find("MTLRenderPassDepthAttachmentDescriptor");
    classes.renderPassStencilAttachmentDescriptor = find("MTLRenderPassStencilAttachmentDescriptor");
    classes.samplerDescriptor = find("MTLSamplerDescriptor");
    classes.vertexDescriptor = find("MTLVertexDescriptor");
    classes.vertexAttributeDescriptor = find("MTLVertexAttributeDescriptor");
    classes.vertexBufferLayoutDescriptor = find("MTLVertexBufferLayoutDescriptor");
    classes.textureDescriptor = find("MTLTextureDescriptor");
    classes.compileOptions = find("MTLCompileOptions");
}
