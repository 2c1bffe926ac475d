/*
 * Wraps the GL calls of the device behind a cache of what is currently bound and enabled, so a
 * setter given the value it already holds sends nothing to the driver. The draw, copy and upload
 * methods go through the same cached bindings, so GL state changed elsewhere makes the cache wrong
 * until ResetState forces both back to a known state. The registry in the second half keeps one
 * state per GL context, with its default vertex array and framebuffer. Its MakeCurrent selects
 * that state first and then runs ResetState, which reads the defaults back from the registry.
 */
#include "Runtime/GfxDevice/opengles/GLESApi.h"

#include <cstring>

#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Not owned: SetGLESApi only stores the pointer, and the GLESApi destructor clears it when it is
// the one being destroyed. It is null before the first SetGLESApi call.
GLESApi* s_GLESApi = nullptr;

// The values of desktop GL's GL_LINE and GL_FILL, which SetWireframe passes to glPolygonMode.
constexpr uint32_t kGLPolygonModeLine = 0x1B01;
constexpr uint32_t kGLPolygonModeFill = 0x1B02;
} // namespace

GLESApi* GetGLESApi()
{
    return s_GLESApi;
}

void SetGLESApi(GLESApi* api)
{
    s_GLESApi = api;
}

// m_Tables starts out pointing at the tables allocated here, so m_OwnedTables has to be
// initialised before it. The cached values are GL's own defaults: nothing bound, and each unit on
// dimension 2, the one ResetState pairs with GL_TEXTURE_2D.
GLESApi::GLESApi()
    : m_OwnedTables(new GLESTranslationTables()), m_Tables(m_OwnedTables), m_Context(GLESNoContext()), m_Thread(std::this_thread::get_id())
{
    m_Framebuffers[0] = m_Framebuffers[1] = {0, GLESNoContext()};
    m_VertexArray = {0, GLESNoContext()};
    m_DefaultVertexArray = {0, GLESNoContext()};
    for (TextureUnit& unit : m_Units)
        unit = {0, 2, 0};
}

GLESApi::~GLESApi()
{
    if (s_GLESApi == this)
        s_GLESApi = nullptr;
    // Deletes through m_OwnedTables, not m_Tables, so only the tables allocated by the constructor
    // are freed here.
    delete m_OwnedTables;
}

// Records the context whose handles count as our own; it does not make that context current in GL.
// The no-context value is refused and the previous context stays.
bool GLESApi::SetContext(void* context)
{
    if (context == GLESNoContext())
        return false;
    m_Context = context;
    return true;
}

// Each capability is one bit of a 32-bit mask, so the index must be from 0 to 31. Capability 3,
// for example, tests and sets bit 0x8, and a second Enable(3) returns before reaching GL.
void GLESApi::Enable(int capability)
{
    const uint32_t bit = 1u << capability;
    if (m_CacheEnabled && (m_EnabledCapabilities & bit) != 0)
        return;
    m_EnabledCapabilities |= bit;
    glEnable(GLESTranslationTables::EnableCapability(capability));
}

void GLESApi::Disable(int capability)
{
    const uint32_t bit = 1u << capability;
    if (m_CacheEnabled && (m_EnabledCapabilities & bit) == 0)
        return;
    m_EnabledCapabilities &= ~bit;
    glDisable(GLESTranslationTables::EnableCapability(capability));
}

// GL writes straight into one int, so the name must be one that yields a single value;
// GL_VIEWPORT, which yields four, would write past it. A name GL rejects leaves the result at 0.
int GLESApi::GetInteger(GLenum name) const
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The cache compares the program name alone. The tessellation flag is stored only when the call
// goes through, so a given program must be passed with the same flag each time. DrawArrays and
// DrawElementsAny read the flag to choose their primitive.
void GLESApi::UseProgram(uint32_t program, bool hasTessellation)
{
    if (m_CacheEnabled && m_Program == program)
        return;
    m_Program = program;
    m_ProgramHasTessellation = hasTessellation ? 1 : 0;
    glUseProgram(program);
}

GLenum GLESApi::UploadTarget(int targetIndex) const
{
    return m_Tables->GetBufferTarget(targetIndex);
}

// Returns the target actually used, which may differ from the one asked for; callers must hand
// that result to the GL call that follows instead of working out a target themselves.
GLenum GLESApi::BindBuffer(uint32_t buffer, int targetIndex)
{
    // Unless buffers go to their own targets, every upload goes through one
    // target, which leaves the vertex array's element binding alone.
    if (m_Caps != nullptr && !m_Caps->gles.hasBufferOwnTargets)
        targetIndex = m_Caps->gles.copyBufferMode;
    // An index outside the table falls back to 1, the GL_ARRAY_BUFFER slot, so the m_Buffers
    // access below stays in range.
    if (targetIndex < 0 || targetIndex >= kBufferTargets)
        targetIndex = 1;
    const GLenum target = UploadTarget(targetIndex);
    // Index 0 is the element array binding, which GL stores in the bound vertex array, so it takes
    // its own path instead of the plain cache check below.
    if (targetIndex == 0)
    {
        BindElementArrayBuffer(buffer);
        return target;
    }
    if (m_CacheEnabled && m_Buffers[targetIndex] == buffer)
        return target;
    m_Buffers[targetIndex] = buffer;
    glBindBuffer(target, buffer);
    return target;
}

void GLESApi::UnbindBuffer(int targetIndex)
{
    BindBuffer(0, targetIndex);
}

// The listener is optional. Here it is told after the new element binding has reached both the
// cache and GL, so it may look at either.
void GLESApi::NotifyElementArrayChanged()
{
    if (m_ElementArrayChanged != nullptr)
        m_ElementArrayChanged(m_ElementArrayChangedUser);
}

// Binds even when the cache already holds this buffer, for cases where the cached name can't stand
// for the vertex array's real element binding.
void GLESApi::BindElementArrayBufferAlways(uint32_t buffer)
{
    m_Buffers[0] = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    NotifyElementArrayChanged();
}

namespace
{
// Shared by the four indexed binding points. N comes from the cache array itself, so the range
// check follows its size; a slot outside it is ignored. Returns true only when a GL call was made.
template <size_t N> bool GLESBindIndexed(const GLESApi& api, bool cache, uint32_t (&slots)[N], int slot, uint32_t buffer, GLenum target)
{
    if (slot < 0 || static_cast<size_t>(slot) >= N)
        return false;
    if (cache && slots[slot] == buffer)
        return false;
    slots[slot] = buffer;
    api.glBindBufferBase(target, static_cast<GLuint>(slot), buffer);
    return true;
}
} // namespace

void GLESApi::BindUniformBuffer(int slot, uint32_t buffer)
{
    GLESBindIndexed(*this, m_CacheEnabled, m_UniformBuffers, slot, buffer, GL_UNIFORM_BUFFER);
}

void GLESApi::BindTransformFeedbackBuffer(int slot, uint32_t buffer)
{
    GLESBindIndexed(*this, m_CacheEnabled, m_TransformFeedbackBuffers, slot, buffer, GL_TRANSFORM_FEEDBACK_BUFFER);
}

void GLESApi::BindStorageBuffer(int slot, uint32_t buffer)
{
    GLESBindIndexed(*this, m_CacheEnabled, m_StorageBuffers, slot, buffer, GL_SHADER_STORAGE_BUFFER);
}

void GLESApi::BindAtomicCounterBuffer(int slot, uint32_t buffer)
{
    GLESBindIndexed(*this, m_CacheEnabled, m_AtomicCounterBuffers, slot, buffer, GL_ATOMIC_COUNTER_BUFFER);
}

// glGenBuffers only reserves a name; the bind is what creates the buffer object, so it must come
// before glBufferData. The new buffer is left bound on the target BindBuffer chose.
uint32_t GLESApi::CreateBuffer(int targetIndex, size_t size, const void* data, GLenum usage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    const GLenum target = BindBuffer(name, targetIndex);
    glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
    return name;
}

// Clears the buffer from every cache slot it occupies before deleting it, because GL may hand the
// same name out again. If buffer 7 were deleted while m_Buffers[1] still held 7, binding a new
// buffer 7 there would look redundant and be skipped. The caller's variable becomes the invalid
// name, so a second call returns at once.
void GLESApi::DeleteBuffer(uint32_t& buffer)
{
    if (buffer == 0 || buffer == kGLESInvalidName)
        return;
    // Without caps each target is treated as present. With caps, targets the device lacks are left
    // out, since binding to them would be a GL error.
    const GraphicsCapsGLES* gles = m_Caps != nullptr ? &m_Caps->gles : nullptr;
    const auto reset = [&](int index, GLenum target)
    {
        if (m_Buffers[index] != buffer)
            return;
        m_Buffers[index] = 0;
        glBindBuffer(target, 0);
    };
    reset(1, GL_ARRAY_BUFFER);
    // Handled apart from the reset lambda because the listener also has to hear that the element
    // binding is gone.
    if (m_Buffers[0] == buffer)
    {
        m_Buffers[0] = 0;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        NotifyElementArrayChanged();
    }
    if (gles == nullptr || gles->hasCopyBuffer)
    {
        reset(3, GL_COPY_READ_BUFFER);
        reset(2, GL_COPY_WRITE_BUFFER);
    }
    if (m_Caps == nullptr || m_Caps->hasComputeShaders)
        reset(4, GL_DISPATCH_INDIRECT_BUFFER);
    if (gles == nullptr || gles->hasDrawIndirect)
        reset(5, GL_DRAW_INDIRECT_BUFFER);
    // The indexed slots need only their cache entries cleared: GL itself drops a deleted buffer
    // from the current context's binding points.
    for (uint32_t& slot : m_UniformBuffers)
        if (slot == buffer)
            slot = 0;
    for (uint32_t& slot : m_TransformFeedbackBuffers)
        if (slot == buffer)
            slot = 0;
    for (uint32_t& slot : m_StorageBuffers)
        if (slot == buffer)
            slot = 0;
    for (uint32_t& slot : m_AtomicCounterBuffers)
        if (slot == buffer)
            slot = 0;
    glDeleteBuffers(1, &buffer);
    buffer = kGLESInvalidName;
}

void GLESApi::BufferData(uint32_t buffer, int targetIndex, size_t size, const void* data, GLenum usage)
{
    glBufferData(BindBuffer(buffer, targetIndex), static_cast<GLsizeiptr>(size), data, usage);
}

void GLESApi::BufferSubData(uint32_t buffer, int targetIndex, size_t offset, size_t size, const void* data)
{
    glBufferSubData(BindBuffer(buffer, targetIndex), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

// The buffer stays bound after mapping, but UnmapBuffer and FlushMappedBufferRange bind it again
// through the cache, so other buffers may be bound in between. The caller passes the same buffer
// and target index to them.
void* GLESApi::MapBufferRange(uint32_t buffer, int targetIndex, size_t offset, size_t length, GLbitfield access)
{
    return glMapBufferRange(BindBuffer(buffer, targetIndex), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length), access);
}

void GLESApi::UnmapBuffer(uint32_t buffer, int targetIndex)
{
    glUnmapBuffer(BindBuffer(buffer, targetIndex));
}

void GLESApi::FlushMappedBufferRange(uint32_t buffer, int targetIndex, size_t offset, size_t length)
{
    glFlushMappedBufferRange(BindBuffer(buffer, targetIndex), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length));
}

void GLESApi::CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset, size_t size)
{
    // The copy takes its destination from GL_COPY_WRITE_BUFFER, so index 2 must resolve to that
    // target in BindBuffer. The source is bound directly below, because BindBuffer may redirect
    // its index and could then put both buffers on one target.
    BindBuffer(destination, 2);
    if (!m_CacheEnabled || m_Buffers[3] != source)
    {
        m_Buffers[3] = source;
        glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(sourceOffset),
                        static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
}

// Zeroes the bytes from start up to, but not including, end; an empty or reversed range does
// nothing. The invalidate bit lets the driver discard the whole buffer, so contents outside the
// range can't be relied on afterwards.
void GLESApi::ClearBuffer(uint32_t buffer, int targetIndex, size_t start, size_t end)
{
    if (end <= start)
        return;
    void* mapped = MapBufferRange(buffer, targetIndex, start, end - start, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    // The length is rounded down to whole 4-byte words: a range from 4 to 14 maps 10 bytes and
    // zeroes 8 of them.
    if (mapped != nullptr)
        std::memset(mapped, 0, (end - start) / 4 * 4);
    UnmapBuffer(buffer, targetIndex);
}

GLESHandle GLESApi::GenVertexArray()
{
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    // Vertex array names are not shared between GL contexts, so the handle carries the context set
    // by the last SetContext or ResetState. That must be the context current in GL when this runs.
    return {name, m_Context};
}

void GLESApi::BindVertexArray(const GLESHandle& vertexArray)
{
    if (m_CacheEnabled && m_VertexArray == vertexArray)
        return;
    m_VertexArray = vertexArray;
    // The same number can name a different vertex array in another context. A handle from
    // elsewhere is therefore replaced by the invalid name, so that it can't bind an unrelated
    // object here.
    glBindVertexArray(OwnContext(vertexArray) ? vertexArray.name : kGLESInvalidName);
}

bool GLESApi::IsVertexArray(const GLESHandle& vertexArray) const
{
    return glIsVertexArray(OwnContext(vertexArray) ? vertexArray.name : kGLESInvalidName) == GL_TRUE;
}

// Zero selects slot 0 and any other value slot 1, which ResetState uses for reading. As with
// vertex arrays, a handle from another context is sent as the invalid name.
void GLESApi::BindFramebuffer(int which, const GLESHandle& framebuffer)
{
    const int index = which == 0 ? 0 : 1;
    if (m_CacheEnabled && m_Framebuffers[index] == framebuffer)
        return;
    m_Framebuffers[index] = framebuffer;
    glBindFramebuffer(m_Tables->GetFramebufferTarget(index), OwnContext(framebuffer) ? framebuffer.name : kGLESInvalidName);
}

// Works in two cached steps: first the attribute's array is enabled, then its layout is sent if it
// differs. An attribute that was disabled and comes back with the same layout costs only the
// enable call, since GL keeps the pointer of a disabled array. m_AttributeEpoch goes up once for
// each step that changes something.
void GLESApi::SetVertexAttrib(int index, uint32_t buffer, int kind, int componentCount, int vertexFormat, int stride, size_t offset)
{
    if (index < 0 || index >= kVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if (!m_CacheEnabled || (m_EnabledAttributes & bit) == 0)
    {
        m_EnabledAttributes |= bit;
        ++m_AttributeEpoch;
        glEnableVertexAttribArray(static_cast<GLuint>(index));
    }
    // Kind, component count and format are folded into one byte, so the comparison below covers
    // the whole layout with four fields.
    const uint8_t key = GLESTranslationTables::AttributeKey(kind, componentCount, vertexFormat);
    AttributeCache& cache = m_Attributes[index];
    if (m_CacheEnabled && cache.offset == offset && cache.stride == static_cast<uint32_t>(stride) && cache.buffer == buffer &&
        cache.key == key)
        return;
    cache = {offset, static_cast<uint32_t>(stride), buffer, key};
    ++m_AttributeEpoch;
    // glVertexAttribPointer captures whatever is bound to GL_ARRAY_BUFFER at the time of the call,
    // so the buffer must be bound before it. The pointer argument is then a byte offset into that
    // buffer.
    if (!m_CacheEnabled || m_Buffers[1] != buffer)
    {
        m_Buffers[1] = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    const GLenum type = m_Tables->GetVertexComponentType(vertexFormat);
    const void* pointer = reinterpret_cast<const void*>(offset);
    // Kind 2 keeps integers as integers in the shader. The other kinds arrive as floats, with kind
    // 1 normalised to the 0..1 or -1..1 range.
    if (kind == 2)
        glVertexAttribIPointer(static_cast<GLuint>(index), componentCount, type, stride, pointer);
    else
        glVertexAttribPointer(static_cast<GLuint>(index), componentCount, type, kind == 1 ? GL_TRUE : GL_FALSE, stride, pointer);
}

void GLESApi::DisableVertexAttrib(int index)
{
    if (index < 0 || index >= kVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if (m_CacheEnabled && (m_EnabledAttributes & bit) == 0)
        return;
    m_EnabledAttributes &= ~bit;
    ++m_AttributeEpoch;
    glDisableVertexAttribArray(static_cast<GLuint>(index));
}

// Turns off the attributes below count whose bit is not in keep. With count 4, keep 0b0101 and
// attributes 0 to 3 enabled, the range is 0b1111 and pending is 0b1010, so 1 and 3 are disabled.
void GLESApi::DisableVertexAttribsExcept(uint32_t keep, int count)
{
    const int limit = count < kVertexAttributes ? count : kVertexAttributes;
    // A limit of 32 gets its own case because shifting a 32-bit value by 32 is undefined.
    const uint32_t range = limit <= 0 ? 0u : (limit >= 32 ? ~0u : (1u << limit) - 1u);
    // With the cache only the enabled ones need a call.
    uint32_t pending = (m_CacheEnabled ? m_EnabledAttributes : ~0u) & range & ~keep;
    while (pending != 0)
    {
        // Takes the lowest set bit and then clears it, so the loop runs once per attribute to
        // disable.
        const int index = __builtin_ctz(pending);
        pending &= pending - 1;
        m_EnabledAttributes &= ~(1u << index);
        ++m_AttributeEpoch;
        glDisableVertexAttribArray(static_cast<GLuint>(index));
    }
}

void GLESApi::SetPatchVertices(int count)
{
    if (m_CacheEnabled && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    glPatchParameteri(GL_PATCH_VERTICES, count);
}

// Records are compared by address, not by content: one altered in place and passed again with the
// same reference is not sent again. A null record leaves the state as it is.
void GLESApi::SetStencilState(const GLESStencilStateRecord* record, int reference)
{
    if (record == nullptr || (m_CacheEnabled && m_StencilRecord == record && m_StencilReference == reference))
        return;
    m_StencilRecord = record;
    m_StencilReference = reference;
    const GLESStencilDescription& d = record->description;
    if (d.enable != 0)
        Enable(kGLESEnableStencilTest);
    else
        Disable(kGLESEnableStencilTest);
    // The record stores its pass operation right after the compare function, while GL wants
    // stencil fail, depth fail, pass; hence the order 2, 3, 1 for the front and 6, 7, 5 for the
    // back. Both faces share the reference and the masks.
    glStencilFuncSeparate(GL_FRONT, record->gl[0], reference, d.readMask);
    glStencilOpSeparate(GL_FRONT, record->gl[2], record->gl[3], record->gl[1]);
    glStencilFuncSeparate(GL_BACK, record->gl[4], reference, d.readMask);
    glStencilOpSeparate(GL_BACK, record->gl[6], record->gl[7], record->gl[5]);
    glStencilMask(d.writeMask);
}

// Mode 0 turns culling off, 1 culls front faces and any other value culls back faces. Leaving mode
// 0 sets the face before enabling the test.
void GLESApi::SetCullMode(int mode)
{
    if (m_CacheEnabled && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == 0)
    {
        Disable(kGLESEnableCullFace);
        return;
    }
    glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
    Enable(kGLESEnableCullFace);
}

// Does nothing unless the caps report polygon modes and the entry point was loaded. Line mode also
// turns on polygon offset for lines, and fill mode turns it off again.
void GLESApi::SetWireframe(bool wireframe)
{
    if (m_Caps == nullptr || !m_Caps->gles.hasPolygonMode || glPolygonMode == nullptr)
        return;
    if (m_CacheEnabled && m_Wireframe == wireframe)
        return;
    m_Wireframe = wireframe;
    if (wireframe)
    {
        Enable(kGLESEnablePolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, kGLPolygonModeLine);
    }
    else
    {
        Disable(kGLESEnablePolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, kGLPolygonModeFill);
    }
}

void GLESApi::ActiveTextureUnit(int unit)
{
    if (m_CacheEnabled && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

// A unit remembers its last texture together with the dimension, because GL keeps a separate
// binding per target: the same name with another dimension still needs a call. The unit must be
// made active first, as glBindTexture acts on the active one.
void GLESApi::BindTexture(int unit, uint32_t texture, int dimension)
{
    if (unit < 0 || unit >= kTextureUnits)
        return;
    TextureUnit& slot = m_Units[unit];
    if (m_CacheEnabled && slot.texture == texture && slot.dimension == dimension)
        return;
    ActiveTextureUnit(unit);
    slot.texture = texture;
    slot.dimension = dimension;
    glBindTexture(m_Tables->GetTextureTarget(dimension), texture);
}

void GLESApi::BindSampler(int unit, uint32_t sampler)
{
    if (unit < 0 || unit >= kTextureUnits)
        return;
    if (m_CacheEnabled && m_Units[unit].sampler == sampler)
        return;
    m_Units[unit].sampler = sampler;
    // glBindSampler takes the unit as an argument, so unlike BindTexture this leaves the active
    // unit alone.
    glBindSampler(static_cast<GLuint>(unit), sampler);
}

// A program with tessellation accepts only patches, so the requested topology is then ignored.
// Without instancing support a count above 1 still draws a single instance.
void GLESApi::DrawArrays(int topology, int first, int count, int instances)
{
    const GLenum primitive = m_ProgramHasTessellation != 0 ? GL_PATCHES : GLESTranslationTables::Topology(topology);
    if (instances > 1 && m_Caps != nullptr && m_Caps->hasInstancing)
        glDrawArraysInstanced(primitive, first, count, instances);
    else
        glDrawArrays(primitive, first, count);
}

// Indices are 16-bit, and the byte offset counts from the start of the bound element buffer:
// starting at index 6 means an offset of 12.
void GLESApi::DrawElementsAny(int topology, size_t indexByteOffset, int indexCount, int baseVertex, int instances)
{
    const GLenum primitive = m_ProgramHasTessellation != 0 ? GL_PATCHES : GLESTranslationTables::Topology(topology);
    const void* indices = reinterpret_cast<const void*>(indexByteOffset);
    const bool instanced = instances > 1 && m_Caps != nullptr && m_Caps->hasInstancing;
    // Without base-vertex draws a base vertex is dropped.
    if (baseVertex != 0 && m_Caps != nullptr && m_Caps->gles.hasDrawBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(primitive, indexCount, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        else
            glDrawElementsBaseVertex(primitive, indexCount, GL_UNSIGNED_SHORT, indices, baseVertex);
        return;
    }
    if (instanced)
        glDrawElementsInstanced(primitive, indexCount, GL_UNSIGNED_SHORT, indices, instances);
    else
        glDrawElements(primitive, indexCount, GL_UNSIGNED_SHORT, indices);
}

void GLESApi::DrawArraysIndirect(int topology, uint32_t buffer, size_t byteOffset)
{
    // The draw reads its arguments from the buffer on GL_DRAW_INDIRECT_BUFFER, and the pointer
    // argument is a byte offset into it. Cache slot 5 is that binding, shared with
    // DrawElementsIndirect.
    if (!m_CacheEnabled || m_Buffers[5] != buffer)
    {
        m_Buffers[5] = buffer;
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    }
    glDrawArraysIndirect(GLESTranslationTables::Topology(topology), reinterpret_cast<const void*>(byteOffset));
}

void GLESApi::DrawElementsIndirect(int topology, uint32_t buffer, size_t byteOffset)
{
    if (!m_CacheEnabled || m_Buffers[5] != buffer)
    {
        m_Buffers[5] = buffer;
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    }
    glDrawElementsIndirect(GLESTranslationTables::Topology(topology), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(byteOffset));
}

void GLESApi::DrawTransformFeedback(int topology, int vertexCount)
{
    // GL accepts only points, lines or triangles as the capture mode, so the topology must
    // translate to one of these.
    glBeginTransformFeedback(GLESTranslationTables::Topology(topology));
    DrawArrays(topology, 0, vertexCount, 1);
    glEndTransformFeedback();
}

void GLESApi::DispatchCompute(int x, int y, int z)
{
    glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
}

void GLESApi::DispatchComputeIndirect(uint32_t buffer, size_t byteOffset)
{
    if (!m_CacheEnabled || m_Buffers[4] != buffer)
    {
        m_Buffers[4] = buffer;
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, buffer);
    }
    glDispatchComputeIndirect(static_cast<GLintptr>(byteOffset));
}

// glClear obeys the write masks. Only the colour mask is handled here, so the caller must have
// depth and stencil writes on for those bits to take effect. The colour array is read only when
// the colour bit is set.
void GLESApi::Clear(GLbitfield bits, const float color[4], bool alphaOnly, float depth, int stencil)
{
    if (bits == 0)
        return;
    if (alphaOnly)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if ((bits & GL_COLOR_BUFFER_BIT) != 0)
        glClearColor(color[0], color[1], color[2], color[3]);
    if ((bits & GL_DEPTH_BUFFER_BIT) != 0)
    {
        // glClearDepthf is preferred; the double version is used only when caps say the float one
        // is absent and glClearDepth was loaded.
        if (m_Caps == nullptr || m_Caps->gles.hasClearDepthFloat || glClearDepth == nullptr)
            glClearDepthf(depth);
        else
            glClearDepth(depth);
    }
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0)
        glClearStencil(stencil);
    glClear(bits);
    // Leaves all channels writable, whatever the mask was before the call.
    if (alphaOnly)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLESApi::Submit(int mode)
{
    if (mode == 0)
        glFlush();
    else
        glFinish();
}

void GLESApi::SetObjectLabel(int labelNamespace, uint32_t name, int length, const char* text)
{
    if (m_Caps == nullptr || !m_Caps->gles.hasDebugLabels)
        return;
    const GLenum identifier = m_Tables->GetLabelNamespace(labelNamespace);
    if (m_Caps->gles.hasDebugOutput && glObjectLabel != nullptr)
        glObjectLabel(identifier, name, length, text);
    else if (glLabelObjectEXT != nullptr)
        glLabelObjectEXT(identifier, name, length < 0 ? 0 : length, text); // the extension's terminated text has length 0
}

// When labels are unsupported or no entry point was loaded, length and text are not written, so
// the caller should initialise them.
void GLESApi::GetObjectLabel(int labelNamespace, uint32_t name, int bufferSize, int* length, char* text)
{
    if (m_Caps == nullptr || !m_Caps->gles.hasDebugLabels)
        return;
    const GLenum identifier = m_Tables->GetLabelNamespace(labelNamespace);
    if (m_Caps->gles.hasDebugOutput && glGetObjectLabel != nullptr)
        glGetObjectLabel(identifier, name, bufferSize, length, text);
    else if (glGetObjectLabelEXT != nullptr)
        glGetObjectLabelEXT(identifier, name, bufferSize, length, text);
}

// Puts GL and the cache into one known state for the current context. The caps must be set, and
// the registry must already have its current state chosen, since steps 9 and 10 ask it for the
// defaults.
void GLESApi::ResetState(GLESContextRegistry& registry)
{
    const GraphicsCaps& caps = *m_Caps;
    const GraphicsCapsGLES& gles = caps.gles;
    const bool desktop = IsGLLevelDesktop(m_Level);
    m_Context = GetGLESShellServices().GetCurrentEAGLContext();
    m_Thread = std::this_thread::get_id();
    // With the cache off, each setter below sends its GL call even if the remembered value
    // matches. That is needed because the driver's real state is unknown at this point.
    m_CacheEnabled = false;
    m_EnabledCapabilities = 0;

    // 2. Capabilities.
    Disable(kGLESEnableDepthTest);
    Disable(kGLESEnableBlend);
    Disable(kGLESEnableSampleAlphaToCoverage);
    Disable(kGLESEnableStencilTest);
    Disable(kGLESEnablePolygonOffsetFill);
    Disable(kGLESEnableScissorTest);
    if (gles.hasSRGBWriteControl)
        Disable(kGLESEnableFramebufferSRGB);
    Enable(kGLESEnableDither);
    if (desktop && caps.hasMultiSample)
        Enable(kGLESEnableMultisample);
    if (gles.hasSeamlessCubeMap)
        Enable(kGLESEnableTextureCubeMapSeamless);

    // 3. Fixed function state.
    glDepthMask(GL_FALSE);
    // Step 2 turned the depth test off, but it ends up on: with GL_ALWAYS and depth writes off,
    // fragments pass and the depth buffer is left untouched.
    Enable(kGLESEnableDepthTest);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(0xFF);
    m_StencilRecord = nullptr;
    m_StencilReference = 0;
    SetCullMode(2);
    glFrontFace(GL_CW);
    if (gles.hasPolygonMode)
        SetWireframe(false);

    // 4. Samplers.
    const int units = caps.maxTexUnits < kTextureUnits ? caps.maxTexUnits : kTextureUnits;
    // The invalid name matches no real sampler, so units the loop below doesn't reach still send
    // their first bind.
    for (TextureUnit& unit : m_Units)
        unit.sampler = kGLESInvalidName;
    if (gles.hasSamplerObjects)
        for (int i = 0; i < units; ++i)
            BindSampler(i, 0);

    // 5. Buffers.
    for (uint32_t& buffer : m_Buffers)
        buffer = kGLESInvalidName;
    // GL now has 0 bound while the cache holds the invalid name, so the next bind of any buffer, 0
    // included, is sent. This also holds for the element slot once step 10 switches to a vertex
    // array with its own element binding.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasDrawIndirect)
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    if (gles.hasUniformBuffers)
        for (int slot = 0; slot < gles.maxUniformBufferBindings && slot < kUniformBufferSlots; ++slot)
        {
            m_UniformBuffers[slot] = kGLESInvalidName;
            glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(slot), 0);
        }
    // No real patch size is -1, so the next SetPatchVertices is sent.
    m_PatchVertices = -1;
    if (caps.hasComputeShaders)
    {
        for (int slot = 0; slot < gles.maxShaderStorageBufferBindings && slot < kStorageBufferSlots; ++slot)
        {
            m_StorageBuffers[slot] = kGLESInvalidName;
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(slot), 0);
        }
        for (int slot = 0; slot < gles.maxAtomicCounterBufferBindings && slot < kAtomicCounterSlots; ++slot)
        {
            m_AtomicCounterBuffers[slot] = kGLESInvalidName;
            glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(slot), 0);
        }
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    // 6. Program.
    m_Program = 0;
    m_ProgramHasTessellation = 0;
    glUseProgram(0);

    // 7. Textures: unit 0 ends active.
    m_ActiveUnit = -1;
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_Units[unit].texture = 0;
        m_Units[unit].dimension = 2;
        ActiveTextureUnit(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // 8. Pixel storage.
    if (desktop || IsGLLevelES3(m_Level))
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means rows follow each other without padding. A row of three RGB8 pixels is 9
    // bytes, where GL's default alignment of 4 would expect 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // 9. Framebuffers.
    m_Framebuffers[0] = m_Framebuffers[1] = {kGLESInvalidName, GLESNoContext()};
    BindFramebuffer(0, registry.GetDefaultFramebuffer());
    // Without separate read and draw targets both are GL_FRAMEBUFFER: binding
    // 0 for reading would unbind the default framebuffer again.
    if (m_Tables->GetFramebufferTarget(0) != m_Tables->GetFramebufferTarget(1))
        BindFramebuffer(1, {0, m_Context});
    else
        m_Framebuffers[1] = m_Framebuffers[0];

    // 10. Vertex array.
    m_DefaultVertexArray = registry.GetDefaultVertexArray();
    if (gles.hasVertexArrayObject)
    {
        // The invalid handle replaces what was remembered for the previous context before the
        // default is bound.
        m_VertexArray = {kGLESInvalidName, GLESNoContext()};
        BindVertexArray(m_DefaultVertexArray);
    }

    // 11. Attributes.
    for (int i = 0; i < gles.maxVertexAttributes && i < kVertexAttributes; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));
    // Enabled attributes are stored in the bound vertex array, so the loop above has to run after
    // step 10 to act on the default one.
    m_EnabledAttributes = 0;
    std::memset(m_Attributes, 0, sizeof(m_Attributes));
    ++m_AttributeEpoch;

    // Turned on last: from here the setters may skip calls again.
    m_CacheEnabled = true;
}

// Releases each context's framebuffer manager, passing false where Reset passes true. No GL object
// is deleted here.
GLESContextRegistry::~GLESContextRegistry()
{
    for (auto& entry : m_States)
        if (m_Release != nullptr && entry.second.framebuffers != nullptr)
            m_Release(entry.second.framebuffers, false);
}

// Finds or creates the state of a context, makes it the current one and resets GL to match. The
// first context registered becomes the master. m_CurrentState and m_MasterState point into
// m_States, so that container must keep its elements in place as it grows.
GLESContextState* GLESContextRegistry::MakeCurrent(GLESApi& api, void* context)
{
    const GraphicsCaps* caps = api.GetCaps();
    const bool vertexArrays = caps != nullptr && caps->gles.hasVertexArrayObject;
    // The value 1 is a marker, not a pointer: it means whatever context the shell has current.
    // Once any state exists, the master's state is used for it without a lookup; with none yet, it
    // falls through and is registered like any other context.
    if (context == reinterpret_cast<void*>(1))
    {
        context = GetGLESShellServices().GetCurrentEAGLContext();
        api.SetContext(context);
        if (!m_States.empty())
        {
            m_Current = m_Master;
            m_CurrentState = m_MasterState;
            api.ResetState(*this);
            return m_CurrentState;
        }
    }
    else
        api.SetContext(context);

    // A null current state forces the lookup even for an unchanged context, which is the situation
    // Reset leaves behind.
    if (context != m_Current || m_CurrentState == nullptr)
    {
        auto found = m_States.find(context);
        if (found == m_States.end())
        {
            // SetContext has already run, so the vertex array generated here is stamped with the
            // new context.
            GLESContextState state;
            state.context = context;
            state.api = &api;
            state.framebuffers = m_Maker != nullptr ? m_Maker(api, context) : nullptr;
            state.defaultVertexArray = vertexArrays ? api.GenVertexArray() : GLESHandle{0, GLESNoContext()};
            // A vertex array exists for glIsVertexArray only once bound.
            if (vertexArrays)
                api.glBindVertexArray(state.defaultVertexArray.name);
            state.defaultFramebuffer = {0, context};
            found = m_States.emplace(context, state).first;
            if (m_MasterState == nullptr)
            {
                m_Master = context;
                m_MasterState = &found->second;
            }
        }
        m_Current = context;
        m_CurrentState = &found->second;
    }
    api.ResetState(*this);
    return m_CurrentState;
}

// Rebuilds the framebuffer managers but keeps the entries and the master. Until the next
// MakeCurrent there is no current state, and both default getters return name 0 with no context.
void GLESContextRegistry::Reset()
{
    for (auto& entry : m_States)
    {
        GLESContextState& state = entry.second;
        // A released manager is replaced at once, so no context keeps a freed one.
        if (m_Release != nullptr && state.framebuffers != nullptr)
            m_Release(state.framebuffers, true);
        state.framebuffers = m_Maker != nullptr && state.api != nullptr ? m_Maker(*state.api, state.context) : nullptr;
        if (state.api != nullptr && state.api->GetCaps() != nullptr && state.api->GetCaps()->gles.hasVertexArrayObject)
            state.api->BindVertexArray(state.defaultVertexArray);
    }
    m_Current = nullptr;
    m_CurrentState = nullptr;
}

// Generates a new default when GL no longer knows the stored one, and keeps it in the state. The
// new name must still be bound, as ResetState does, or the next call would find it unknown and
// generate another.
GLESHandle GLESContextRegistry::GetDefaultVertexArray()
{
    if (m_CurrentState == nullptr)
        return {0, GLESNoContext()};
    GLESApi* api = m_CurrentState->api;
    if (api != nullptr && api->GetCaps() != nullptr && api->GetCaps()->gles.hasVertexArrayObject &&
        !api->IsVertexArray(m_CurrentState->defaultVertexArray))
        m_CurrentState->defaultVertexArray = api->GenVertexArray();
    return m_CurrentState->defaultVertexArray;
}

GLESHandle GLESContextRegistry::GetDefaultFramebuffer() const
{
    return m_CurrentState != nullptr ? m_CurrentState->defaultFramebuffer : GLESHandle{0, GLESNoContext()};
}
