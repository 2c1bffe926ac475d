#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

struct GraphicsCaps;
struct GraphicsCapsGLES;
class GLESTranslationTables;
class GLESContextRegistry;
class GLESFramebufferState;
struct GLESStencilStateRecord;

// API levels of the back end (0 none).
using GLDeviceLevel = int32_t;
constexpr GLDeviceLevel kGLLevelES2 = 1;
constexpr GLDeviceLevel kGLLevelES3 = 2;
constexpr GLDeviceLevel kGLLevelES31 = 3;
constexpr GLDeviceLevel kGLLevelES31AEP = 4;
constexpr GLDeviceLevel kGLLevelDesktopFirst = 5;
constexpr GLDeviceLevel kGLLevelDesktopLast = 12;
inline bool IsGLLevelES(GLDeviceLevel level)
{
    return level >= kGLLevelES2 && level <= kGLLevelES31AEP;
}
inline bool IsGLLevelES3(GLDeviceLevel level)
{
    return level >= kGLLevelES3 && level <= kGLLevelES31AEP;
}
inline bool IsGLLevelDesktop(GLDeviceLevel level)
{
    return level >= kGLLevelDesktopFirst && level <= kGLLevelDesktopLast;
}

// The level's display name (" <OpenGL ES 3.0>"; with "force-clamped" the
// "(no extensions)" form).
const char* GetGLDeviceLevelName(GLDeviceLevel level);
// The level a device type asks for: 8 → 1, 17 → 12, 11 → by the shell's
// rendering API (2, 3, 4, 5 → 1, 2, 3, 4, others 4), others 0.
GLDeviceLevel GetRequestedGLDeviceLevel(int32_t deviceType, int32_t selectedRenderingAPI);

class GfxDevice;
// Makes and starts the OpenGL ES device at a level (null when its start fails);
// the device installs it. Without one CreateGfxDeviceGLES (GfxDeviceGLESFactory.h)
// answers null.
using GfxDeviceGLESMaker = GfxDevice* (*)(GLDeviceLevel level);
void SetGfxDeviceGLESMaker(GfxDeviceGLESMaker maker);

// GL names 0 and all ones mean no object; a deleted name becomes all ones.
constexpr uint32_t kGLESInvalidName = 0xFFFFFFFFu;
// The context value meaning no context.
inline void* GLESNoContext()
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0xdeaddeaddeaddeadull));
}

// A framebuffer, vertex array or sampler: these are not shared between contexts,
// so the name travels with the context that made it.
struct GLESHandle
{
    uint32_t name = 0;
    void* context = nullptr;
    bool operator==(const GLESHandle&) const = default;
};

// Resolves a GL entry point by name; null when it does not exist.
using GLESProcLookup = void* (*)(const char* name, void* user);
// The process's lookup: dlsym over the process (which links libGLESv2); only
// for a name it misses, eglGetProcAddress, and then only when an extension
// naming the function is advertised, because glvnd answers every name with a
// stub. user is the GLESApi whose extensions decide.
void* GLESProcessLookup(const char* name, void* user);
// The extensions that provide a function looked up through eglGetProcAddress,
// space-separated; null for a name no extension provides.
const char* GetGLESProcExtensions(const char* name);

// The framebuffer bits of the bound framebuffer.
struct GLESFramebufferBits
{
    int32_t red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    int32_t samples = 0, sampleBuffers = 0;
    int32_t coverageSamples = 0, coverageBuffers = 0;
};

// The one object through which the back end calls GL: the function table at its
// head, then a shadow of the state it changes most, so that a call that would
// change nothing is skipped. Owned by the device; used only on the thread that
// owns the GL context.
class GLESApi : public GLESFunctions
{
public:
    static constexpr int kTextureUnits = 32;
    static constexpr int kVertexAttributes = 15;
    static constexpr int kBufferTargets = 6;
    static constexpr int kUniformBufferSlots = 64;
    static constexpr int kTransformFeedbackSlots = 4;
    static constexpr int kStorageBufferSlots = 24;
    static constexpr int kAtomicCounterSlots = 8;

    GLESApi();
    ~GLESApi();
    GLESApi(const GLESApi&) = delete;
    GLESApi& operator=(const GLESApi&) = delete;

    // ---- Entry points and extensions ----
    // Fills the table through the lookup (the process's by default).
    void LoadEntryPoints(GLDeviceLevel level);
    void LoadEntryPoints(GLDeviceLevel level, GLESProcLookup lookup, void* user);
    bool HasExtension(const char* name) const;
    // At level 1 the GL_EXTENSIONS string; else each indexed name after a space.
    std::string GetExtensionsString() const;
    // glGetString(GL_VENDOR + which): 0 vendor, 1 renderer, 2 version; "" for null.
    const char* GetDriverString(int which) const;
    GLDeviceLevel GetLevel() const { return m_Level; }
    // The running level once the capability rules found it.
    void SetLevel(GLDeviceLevel level) { m_Level = level; }

    // ---- Start-up ----
    // Context, level, entry points, capabilities, tables, render-texture probes;
    // level in is the requested one, out the running one.
    void Init(GLESContextRegistry& registry, GraphicsCaps& caps, GLDeviceLevel& level);
    void Init(GLESContextRegistry& registry, GraphicsCaps& caps, GLDeviceLevel& level, GLESProcLookup lookup, void* user);
    GLESFramebufferBits GetFramebufferBits() const;
    const GLESTranslationTables& GetTables() const { return *m_Tables; }
    GraphicsCaps* GetCaps() const { return m_Caps; }
    // Capabilities without a started context, for a scripted function table.
    void SetCapsWithoutContext(GraphicsCaps* caps) { m_Caps = caps; }

    // ---- Errors, shaders, programs ----
    bool CheckErrors(const char* prefix, const char* file, int line) const;
    uint32_t CompileShader(int stage, const char* source) const;
    bool CheckShader(uint32_t& shader) const;
    void DeleteShader(uint32_t& shader) const;
    uint32_t CreateProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment) const;
    uint32_t CreateComputeProgram(uint32_t compute) const;
    void LinkProgram(uint32_t program) const;
    bool CheckProgram(uint32_t& program);
    void DeleteProgram(uint32_t& program);

    // ---- State ----
    void ResetState(GLESContextRegistry& registry);
    bool SetContext(void* context);
    void* GetContext() const { return m_Context; }
    void Enable(int capability);
    void Disable(int capability);
    int GetInteger(GLenum name) const;
    void UseProgram(uint32_t program, bool hasTessellation);
    uint32_t GetCurrentProgram() const { return m_Program; }

    GLenum BindBuffer(uint32_t buffer, int targetIndex);
    void UnbindBuffer(int targetIndex);
    void BindElementArrayBuffer(uint32_t buffer)
    {
        // Every draw names its index buffer; most name the bound one.
        if (!m_CacheEnabled || m_Buffers[0] != buffer)
            BindElementArrayBufferAlways(buffer);
    }
    void BindUniformBuffer(int slot, uint32_t buffer);
    void BindTransformFeedbackBuffer(int slot, uint32_t buffer);
    void BindStorageBuffer(int slot, uint32_t buffer);
    void BindAtomicCounterBuffer(int slot, uint32_t buffer);
    uint32_t CreateBuffer(int targetIndex, size_t size, const void* data, GLenum usage);
    void DeleteBuffer(uint32_t& buffer);
    void BufferData(uint32_t buffer, int targetIndex, size_t size, const void* data, GLenum usage);
    void BufferSubData(uint32_t buffer, int targetIndex, size_t offset, size_t size, const void* data);
    void* MapBufferRange(uint32_t buffer, int targetIndex, size_t offset, size_t length, GLbitfield access);
    void UnmapBuffer(uint32_t buffer, int targetIndex);
    void FlushMappedBufferRange(uint32_t buffer, int targetIndex, size_t offset, size_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset, size_t size);
    void ClearBuffer(uint32_t buffer, int targetIndex, size_t start, size_t end);

    GLESHandle GenVertexArray();
    void BindVertexArray(const GLESHandle& vertexArray);
    bool IsVertexArray(const GLESHandle& vertexArray) const;
    void BindFramebuffer(int which, const GLESHandle& framebuffer);
    void SetVertexAttrib(int index, uint32_t buffer, int kind, int componentCount, int vertexFormat, int stride, size_t offset);
    void DisableVertexAttrib(int index);
    // Disables the arrays below the count whose bit is not in the mask.
    void DisableVertexAttribsExcept(uint32_t keep, int count);
    void SetPatchVertices(int count);
    void SetStencilState(const GLESStencilStateRecord* record, int reference);
    void SetCullMode(int mode);
    void SetWireframe(bool wireframe);
    void ActiveTextureUnit(int unit);
    void BindTexture(int unit, uint32_t texture, int dimension);
    // ---- Textures: each binds on the active unit and restores what was bound ----
    // The usable mip count of the chain after the format's block rule.
    static int GetUsableMipCount(uint32_t formatIndex, int dimension, int mipCount);
    // Storage for the texture; answers the usable mip count.
    int AllocateTexture(uint32_t name, int dimension, uint32_t formatIndex, int mipCount, int width, int height, int depth);
    // GL_TEXTURE_SWIZZLE_R/G/B/A from a swizzle record (GLESTranslationTables::Swizzle).
    void SetTextureSwizzle(uint32_t name, int dimension, uint32_t swizzle);
    // One level of one face (cube) or layer (arrays); 3D textures over the whole depth.
    void UploadTextureLevel(uint32_t name, int dimension, int face, uint32_t formatIndex, int level, int width, int height, int depth,
                            size_t byteSize, const void* data);
    void UploadTextureSubRect(uint32_t name, int dimension, uint32_t formatIndex, int level, int x, int y, int z, int width, int height,
                              int depth, size_t byteSize, const void* data);
    // A sparse texture whose size fits the format's tile; the mip tail is committed at once.
    bool CreateSparseTexture(uint32_t name, int dimension, uint32_t formatIndex, int mipCount, int width, int height, int& tileWidth,
                             int& tileHeight, int& sparseLevels);
    // Binds texture 0 on every unit that shows the name, then deletes it; the name becomes all ones.
    void DeleteTexture(uint32_t& name);
    // A renderbuffer of the record's format, multisampled from 2 samples when
    // multisampling exists; renderbuffer 0 is bound afterwards.
    uint32_t CreateRenderbuffer(int samples, uint32_t formatIndex, int width, int height);
    void DeleteRenderbuffer(uint32_t& name);
    void BindSampler(int unit, uint32_t sampler);

    void DrawArrays(int topology, int first, int count, int instances);
    void DrawElements(int topology, size_t indexByteOffset, int indexCount, int baseVertex, int instances)
    {
        // Triangles, one instance, no base vertex, no tessellation: most draws.
        if (topology == 0 && baseVertex == 0 && instances <= 1 && m_ProgramHasTessellation == 0)
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(indexByteOffset));
        else
            DrawElementsAny(topology, indexByteOffset, indexCount, baseVertex, instances);
    }
    void DrawArraysIndirect(int topology, uint32_t buffer, size_t byteOffset);
    void DrawElementsIndirect(int topology, uint32_t buffer, size_t byteOffset);
    void DrawTransformFeedback(int topology, int vertexCount);
    void DispatchCompute(int x, int y, int z);
    void DispatchComputeIndirect(uint32_t buffer, size_t byteOffset);
    void Clear(GLbitfield bits, const float color[4], bool alphaOnly, float depth, int stencil);
    void Submit(int mode);
    void SetObjectLabel(int labelNamespace, uint32_t name, int length, const char* text);
    void GetObjectLabel(int labelNamespace, uint32_t name, int bufferSize, int* length, char* text);

    // The device's hook for a changed element array binding (its built-in
    // matrices are uploaded again at the next draw).
    using ElementArrayChanged = void (*)(void* user);
    void SetElementArrayChangedHook(ElementArrayChanged hook, void* user)
    {
        m_ElementArrayChanged = hook;
        m_ElementArrayChangedUser = user;
    }
    bool IsCacheEnabled() const { return m_CacheEnabled; }
    // Moves whenever the cached attribute state (enables, pointers) changes,
    // so a caller can tell that a binding it made still stands.
    uint32_t GetAttributeEpoch() const { return m_AttributeEpoch; }
    std::thread::id GetOwningThread() const { return m_Thread; }

private:
    void BindElementArrayBufferAlways(uint32_t buffer);
    void DrawElementsAny(int topology, size_t indexByteOffset, int indexCount, int baseVertex, int instances);

    struct AttributeCache
    {
        size_t offset;
        uint32_t stride;
        uint32_t buffer;
        uint8_t key;
    };
    struct TextureUnit
    {
        uint32_t texture;
        int32_t dimension;
        uint32_t sampler;
    };

    void NotifyElementArrayChanged();
    GLenum UploadTarget(int targetIndex) const;
    bool OwnContext(const GLESHandle& handle) const { return handle.context == m_Context; }

    GLESTranslationTables* m_OwnedTables;
    const GLESTranslationTables* m_Tables;
    GraphicsCaps* m_Caps = nullptr;
    GLDeviceLevel m_Level = 0;

    uint32_t m_Program = 0;
    uint32_t m_ProgramHasTessellation = 0;
    GLESHandle m_Framebuffers[2];
    uint32_t m_Buffers[kBufferTargets] = {};
    uint32_t m_UniformBuffers[kUniformBufferSlots] = {};
    uint32_t m_TransformFeedbackBuffers[kTransformFeedbackSlots] = {};
    uint32_t m_StorageBuffers[kStorageBufferSlots] = {};
    uint32_t m_AtomicCounterBuffers[kAtomicCounterSlots] = {};
    GLESHandle m_VertexArray;
    AttributeCache m_Attributes[kVertexAttributes] = {};
    GLESHandle m_DefaultVertexArray;
    uint32_t m_EnabledAttributes = 0;
    uint32_t m_AttributeEpoch = 0;
    int32_t m_CullMode = 0;
    int32_t m_PatchVertices = 0;
    const GLESStencilStateRecord* m_StencilRecord = nullptr;
    int32_t m_StencilReference = 0;
    uint32_t m_EnabledCapabilities = 0;
    bool m_Wireframe = false;
    int32_t m_ActiveUnit = 0;
    TextureUnit m_Units[kTextureUnits] = {};
    void* m_Context;
    std::thread::id m_Thread;
    bool m_CacheEnabled = false;

    ElementArrayChanged m_ElementArrayChanged = nullptr;
    void* m_ElementArrayChangedUser = nullptr;
};

// The device's API object, set by GLESApi::Init; null before.
GLESApi* GetGLESApi();
void SetGLESApi(GLESApi* api);
// The OpenGL ES section of the capability record, set by the capability rules.
GraphicsCapsGLES* GetGLESCaps();

// Per-context state: framebuffer manager and default vertex array, for every
// context the device has made current.
struct GLESContextState
{
    void* context = nullptr;
    GLESApi* api = nullptr;
    GLESFramebufferState* framebuffers = nullptr;
    GLESHandle defaultVertexArray;
    // The context's default framebuffer (its display layer's, else 0).
    GLESHandle defaultFramebuffer;
};

class GLESContextRegistry
{
public:
    // Makes and frees the framebuffer managers, which the device provides; none
    // by default.
    using FramebufferStateMaker = GLESFramebufferState* (*)(GLESApi& api, void* context);
    using FramebufferStateRelease = void (*)(GLESFramebufferState* state, bool deleteObjects);

    GLESContextRegistry() = default;
    ~GLESContextRegistry();
    GLESContextRegistry(const GLESContextRegistry&) = delete;
    GLESContextRegistry& operator=(const GLESContextRegistry&) = delete;

    void SetFramebufferStateHooks(FramebufferStateMaker maker, FramebufferStateRelease release)
    {
        m_Maker = maker;
        m_Release = release;
    }
    // Context value 1 means the platform's current one.
    GLESContextState* MakeCurrent(GLESApi& api, void* context);
    void Reset();
    GLESFramebufferState* GetFramebufferState() const { return m_CurrentState != nullptr ? m_CurrentState->framebuffers : nullptr; }
    GLESHandle GetDefaultVertexArray();
    GLESHandle GetDefaultFramebuffer() const;
    GLESContextState* GetCurrentState() const { return m_CurrentState; }
    // The current context's default framebuffer (its display layer's).
    void SetDefaultFramebuffer(uint32_t name)
    {
        if (m_CurrentState != nullptr)
            m_CurrentState->defaultFramebuffer = {name, m_CurrentState->context};
    }
    size_t GetContextCount() const { return m_States.size(); }
    // Every context's state, the current one included.
    template <class F> void ForEachState(F visit)
    {
        for (auto& entry : m_States)
            visit(entry.second);
    }

private:
    std::map<void*, GLESContextState> m_States;
    void* m_Current = nullptr;
    GLESContextState* m_CurrentState = nullptr;
    void* m_Master = nullptr;
    GLESContextState* m_MasterState = nullptr;
    FramebufferStateMaker m_Maker = nullptr;
    FramebufferStateRelease m_Release = nullptr;
};
