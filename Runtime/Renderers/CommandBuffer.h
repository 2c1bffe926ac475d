#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class RenderNodeQueue;
class RenderTexture;
class Shader;
struct RenderSurfaceBase;
class SharedMaterialData;
class ShaderPropertySheet;
struct ShaderPassContext;

// The commands of a rendering command buffer, by their code in the stream.
enum RenderCommandCode : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandDrawMeshInstanced = 4,
    kRenderCommandSetRenderTarget = 5,
    kRenderCommandSetRenderTargetMulti = 6,
    kRenderCommandBlit = 7,
    kRenderCommandClearRenderTarget = 8,
    kRenderCommandGetTemporaryRT = 9,
    kRenderCommandReleaseTemporaryRT = 10,
    kRenderCommandSetGlobalFloat = 11,
    kRenderCommandSetGlobalVector = 12,
    kRenderCommandSetGlobalMatrix = 13,
    kRenderCommandSetGlobalTexture = 14,
    kRenderCommandSetGlobalBuffer = 15,
    kRenderCommandSetGlobalFloatArray = 16,
    kRenderCommandSetGlobalVectorArray = 17,
    kRenderCommandSetGlobalMatrixArray = 18,
    kRenderCommandSetShadowSamplingMode = 19,
    kRenderCommandIssuePluginEvent = 20,
    kRenderCommandCount = 21,
};

// The payloads as they lie in the stream: every field at its own alignment,
// pointers at 8, the size including trailing padding. Fields marked resolved
// (and the node indices and blit flags) are written by preparation; a recorder
// leaves them 0. Instance ids stand for the object references.
namespace RenderCommands
{
struct DrawRenderer
{
    int32_t renderer;
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t reserved;
    Shader* shader;
    SharedMaterialData* materialData;
    int32_t nodeIndex;
};
struct DrawMesh
{
    float matrix[16];
    int32_t mesh;
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t propertySheet;
    Shader* shader;
    SharedMaterialData* materialData;
    int32_t nodeIndex;
};
struct DrawProcedural
{
    float matrix[16];
    int32_t material;
    int32_t pass;
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
    int32_t propertySheet;
    Shader* shader;
    SharedMaterialData* materialData;
};
struct DrawProceduralIndirect
{
    float matrix[16];
    int32_t material;
    int32_t pass;
    int32_t topology;
    int32_t argumentBuffer;
    int32_t argumentOffset;
    int32_t propertySheet;
    Shader* shader;
    SharedMaterialData* materialData;
};
struct DrawMeshInstanced
{
    int32_t mesh;
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t propertySheet;
    Shader* shader;
    SharedMaterialData* materialData;
    int32_t nodeIndex;
};
struct SetRenderTarget
{
    int32_t texture;
    int32_t builtinType;
    int32_t nameID;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    RenderTexture* resolved;
};
struct SetRenderTargetMulti
{
    static constexpr int32_t kMaxColors = 8;
    int32_t colorCount;
    int32_t colorTextures[kMaxColors];
    int32_t colorTypes[kMaxColors];
    int32_t colorNameIDs[kMaxColors];
    int32_t depthTexture;
    int32_t depthType;
    int32_t depthNameID;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    RenderTexture* resolvedColors[kMaxColors];
    RenderTexture* resolvedDepth;
    RenderSurfaceBase* colorSurfaces[kMaxColors];
    RenderSurfaceBase* depthSurface;
};
struct Blit
{
    int32_t sourceTexture;
    int32_t sourceType;
    int32_t sourceNameID;
    int32_t destinationTexture;
    int32_t destinationType;
    int32_t destinationNameID;
    int32_t material;
    int16_t pass;
    RenderTexture* resolvedSource;
    RenderTexture* resolvedDestination;
    Shader* shader;
    SharedMaterialData* materialData;
    uint32_t blitFlags;
};
struct ClearRenderTarget
{
    float color[4];
    uint32_t clearFlags;
    float depth;
    int32_t stencil;
};
struct GetTemporaryRT
{
    int32_t nameID;
    int32_t width;
    int32_t height;
    int32_t colorFormat;
    int32_t depthFormat;
    int32_t filterMode;
    int32_t colorSpaceMode;
    int32_t antiAliasing;
    RenderTexture* resolved;
};
struct ReleaseTemporaryRT
{
    int32_t nameID;
};
struct SetGlobalFloat
{
    int32_t nameID;
    float value;
};
struct SetGlobalVector
{
    int32_t nameID;
    float value[4];
};
struct SetGlobalMatrix
{
    int32_t nameID;
    float value[16];
};
struct SetGlobalTexture
{
    int32_t nameID;
    int32_t texture;
    int32_t builtinType;
    int32_t targetNameID;
    RenderTexture* resolved;
};
struct SetGlobalBuffer
{
    int32_t nameID;
    int32_t buffer;
};
// Followed by count floats, vectors or matrices.
struct SetGlobalArray
{
    int32_t nameID;
    int32_t count;
};
struct SetShadowSamplingMode
{
    int32_t texture;
    int32_t builtinType;
    int32_t nameID;
    int32_t mode;
    RenderTexture* resolved;
};
struct IssuePluginEvent
{
    void (*callback)(int32_t eventID);
    int32_t eventID;
};
} // namespace RenderCommands

// Where the payload of a command at offset starts: the next 8-byte boundary
// after the code for the payloads holding pointers, right after it otherwise.
size_t RenderCommandPayloadOffset(uint32_t code, size_t commandOffset);
// The payload's fixed size (the array commands without their elements); 0
// for unknown codes.
size_t RenderCommandPayloadSize(uint32_t code);

// A recorded list of rendering commands that the render loops run at fixed
// points of a camera's rendering. Preparation resolves objects, reserves
// render nodes and takes temporaries from the pool; execution issues the
// commands on the current device; ReleaseTemporaries gives back what
// preparation took. Nothing in the engine records buffers: whatever does
// writes the stream, counters and arrays as the payload layouts above say.
// Main thread; reference counted because render-thread work may hold one.
class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    static constexpr int32_t kBuiltinTargetCount = 16;

    RenderingCommandBuffer();
    ~RenderingCommandBuffer() override;

    void Prepare(RenderNodeQueue& queue);
    void Execute(ShaderPassContext& state, RenderNodeQueue& queue);
    // Only the global-state commands, and only with the shadow-pass flag.
    void ExecuteInShadowPass(ShaderPassContext& state);
    // The texture for a (built-in type, name id) pair; texture comes in as the
    // command's resolved reference. False (logged once) when it is missing.
    bool ResolveRenderTarget(int32_t builtinType, int32_t nameID, const char* what, RenderTexture*& texture);
    void ReleaseTemporaries();

    // ---- What a recorder writes ----
    dynamic_array<uint8_t>& GetStream() { return m_Stream; }
    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    void SetRenderNodeCount(uint32_t count) { m_RenderNodeCount = count; }
    uint32_t GetRenderNodeCount() const { return m_RenderNodeCount; }
    void SetShadowPassFlag(bool flag) { m_ShadowPass = flag; }
    bool GetShadowPassFlag() const { return m_ShadowPass; }
    // The buffer takes a reference on the sheet.
    void AddPropertySheet(ShaderPropertySheet& sheet);
    size_t GetPropertySheetCount() const { return m_PropertySheets.size(); }
    void SetName(const char* name) { m_Name = name; }
    const EngineString& GetName() const { return m_Name; }

    size_t GetTemporaryCount() const { return m_Temporaries.size(); }
    RenderTexture* GetTemporary(int32_t nameID) const;
    size_t GetRetainedMaterialDataCount() const { return m_RetainedMaterialData.size(); }

private:
    template <class Payload> Payload Read(size_t offset) const;
    template <class Payload> void Write(size_t offset, const Payload& payload);
    // The command's full size when it fits in the stream, else 0.
    size_t CommandEnd(uint32_t code, size_t offset) const;
    void LogUnknownCommand(uint32_t code, uint32_t previous) const;
    const ShaderPropertySheet* GetPropertySheet(int32_t index) const;
    void RetainMaterial(int32_t material, Shader*& shader, SharedMaterialData*& data);
    // Walks the commands in order, the payload's offset to the visitor; an
    // unknown code or a command past the end logs and ends the walk.
    template <class Visit> void Walk(Visit&& visit);
    // The global-state commands (temporaries as textures, values, arrays);
    // false for the others. Built-in slots take tagged vectors and matrices.
    bool ExecuteGlobalCommand(ShaderPassContext& state, uint32_t code, size_t payload, bool builtinSlots);

    dynamic_array<uint8_t> m_Stream;
    uint32_t m_RenderNodeCount = 0;
    bool m_ShadowPass = false;
    dynamic_array<ShaderPropertySheet*> m_PropertySheets;
    dynamic_array<std::pair<int32_t, RenderTexture*>> m_Temporaries;
    dynamic_array<SharedMaterialData*> m_RetainedMaterialData;
    RenderTexture* m_BuiltinTargets[kBuiltinTargetCount] = {};
    EngineString m_Name;
};

// The buffers attached to each event of a camera (23 events) or a light, each
// slot in attachment order, holding a reference on every buffer. Main thread.
class CommandBufferList
{
public:
    static constexpr int32_t kCameraEventCount = 23;

    explicit CommandBufferList(int32_t eventCount);
    ~CommandBufferList();
    CommandBufferList(const CommandBufferList&) = delete;
    CommandBufferList& operator=(const CommandBufferList&) = delete;

    // Takes a reference on the buffer.
    void AddCommandBuffer(int32_t event, RenderingCommandBuffer& buffer);
    size_t GetCount(int32_t event) const;
    int32_t GetEventCount() const { return static_cast<int32_t>(m_Events.size()); }

    void PrepareForEvent(int32_t event, RenderNodeQueue& queue);
    void ExecuteForEvent(int32_t event, ShaderPassContext& state, RenderNodeQueue& queue);
    void ExecuteForShadowEvent(int32_t event, ShaderPassContext& state);
    void ReleaseAll();
    void ReleaseTemporaries();
    // The queue of the last PrepareForEvent, whose nodes the draws name.
    RenderNodeQueue* GetPreparedQueue() const { return m_PreparedQueue; }

private:
    bool IsEvent(int32_t event) const { return event >= 0 && event < GetEventCount(); }

    dynamic_array<dynamic_array<RenderingCommandBuffer*>> m_Events;
    RenderNodeQueue* m_PreparedQueue = nullptr;
};
