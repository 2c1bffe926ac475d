#pragma once

#include <cstdint>

#include "Runtime/Renderers/CommandBuffer.h"

class Material;
class Mesh;
class Object;
class ShaderPropertySheet;

// The recording side of rendering command buffers, which the engine does not
// have: each call appends one command to the buffer's stream as the payload
// layouts give (the code at a 4-byte boundary, pointer payloads at the next
// 8-byte one, resolved fields 0), keeps the render node count equal to the
// number of renderer and mesh draws and appends named property sheets.
class CommandBufferRecorder
{
public:
    explicit CommandBufferRecorder(RenderingCommandBuffer& buffer) : m_Buffer(buffer) {}

    // Returns the payload's offset in the stream.
    template <class Payload> size_t Append(uint32_t code, const Payload& payload) { return AppendBytes(code, &payload, sizeof(Payload)); }
    size_t AppendBytes(uint32_t code, const void* payload, size_t size);

    void DrawRenderer(Object* renderer, Material* material, int16_t subMesh, int16_t pass);
    // The sheet (may be null) is appended to the buffer's sheets.
    void DrawMesh(Mesh* mesh, const float matrix[16], Material* material, int16_t subMesh, int16_t pass,
                  ShaderPropertySheet* sheet = nullptr);
    void SetRenderTarget(Object* texture, int32_t builtinType, int32_t nameID);
    void ClearRenderTarget(uint32_t flags, const float color[4], float depth, int32_t stencil);
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t colorFormat, int32_t depthFormat, int32_t filterMode);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const float value[4]);
    void SetGlobalTexture(int32_t nameID, Object* texture, int32_t builtinType, int32_t targetNameID);
    void SetGlobalFloatArray(int32_t nameID, const float* values, int32_t count);
    void SetShadowSamplingMode(Object* texture, int32_t builtinType, int32_t nameID, int32_t mode);
    void IssuePluginEvent(void (*callback)(int32_t), int32_t eventID);
    // A bare code with no payload (unknown codes).
    void AppendCode(uint32_t code);

private:
    RenderingCommandBuffer& m_Buffer;
};

// Clears every plug-in callback of the stream (walked as preparation walks
// it), so bytes from a fuzzer never become a call.
void ClearPluginCallbacks(RenderingCommandBuffer& buffer);
