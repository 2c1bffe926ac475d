/*
 * Skins vertices on the GPU by drawing them as points and capturing the vertex shader's outputs in
 * a destination buffer through transform feedback. A pose update stores the bone matrices in one
 * of three ways, a uniform array, a uniform block or a texture, depending on what the context can
 * hold. A skin request then finds or builds the program that fits the pose and the vertex layout,
 * and waits in a queue until a flush draws it. Programs and queue are file-wide and unlocked, so
 * calls must not overlap. A pose has to be updated before it is used in a request.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"

#include <algorithm>
#include <map>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
constexpr uint32_t kFormatRGBA32F = 25;
constexpr int32_t kTopologyPoints = 5;
// Three rows of four floats, 48 bytes. The fourth row of a bone matrix is taken as (0, 0, 0, 1)
// and written into the shader text instead.
constexpr int32_t kFloatsPerBone = 12;

// The vertex shader belongs to one program and is kept for deletion along with it; the fragment
// shader is shared by all of them.
struct SkinningProgram
{
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    // The uniform's location, or the block's index for the uniform-block method.
    int32_t location = -1;
};

// Holds plain pointers, so the buffers and the pose must live until the flush. The pose's method
// is read at draw time, so a request draws with whatever matrices the pose holds by then.
struct SkinRequest
{
    VertexStreamSource source;
    const SkinningProgram* program;
    GfxBuffer* destination;
    TransformFeedbackSkinPoseBuffer* pose;
    GfxBuffer* influences;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
};

// Queued requests point at these values. That works because a std::map does not move its nodes
// when it grows, and entries leave only in ReleaseSkinningPrograms, which empties the queue first.
std::map<uint64_t, SkinningProgram> s_Programs;
uint32_t s_FragmentShader = 0;
// By GL program, so that a flush switches programs as rarely as possible; a
// multimap keeps the queue order of requests with the same program.
std::multimap<uint32_t, SkinRequest> s_Queue;

bool UniformArrayHolds(const GraphicsCaps& caps, int32_t boneCount)
{
    // Four components make a vec4, ten vec4s are kept back and a bone takes three. With 1024
    // components this is (256 - 10) / 3 = 82, and the comparison is strict, so of the rounded
    // counts 80 fits and 88 does not.
    return boneCount < (caps.gles.maxVertexUniformComponents / 4 - 10) / 3;
}

bool UniformBlockHolds(const GraphicsCaps& caps, int32_t boneCount)
{
    // A bone takes 48 bytes of the block. A 16384-byte block holds 341 bones, so 336 is the
    // largest rounded count that fits.
    return caps.gles.hasUniformBuffers && caps.gles.maxUniformBlockSize / 48 >= boneCount;
}

// Leaves the parenthesis open; the callers' text begins with the closing one.
std::string Location(int32_t location)
{
    return "layout(location=" + std::to_string(location);
}

// Compiles and links the program of the key; false (after the message) when a step fails.
bool BuildSkinningProgram(GLESApi& api, uint64_t key, bool es, int32_t boneCount, int32_t bonesPerVertex, uint32_t channelMask,
                          int32_t methodKind)
{
    // Compiled with the first program and reused by the later ones, as its text depends on nothing
    // but the ES flag. A failure resets the name to 0, so the next build tries again.
    if (s_FragmentShader == 0 || s_FragmentShader == kGLESInvalidName)
    {
        const std::string fragment = MakeSkinningFragmentText(es);
        uint32_t shader = api.CompileShader(static_cast<int>(GLESShaderStage::Fragment), fragment.c_str());
        if (!api.CheckShader(shader))
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            s_FragmentShader = 0;
            return false;
        }
        s_FragmentShader = shader;
    }
    const std::string vertex = MakeSkinningVertexText(es, boneCount, bonesPerVertex, channelMask, methodKind);
    uint32_t vertexShader = api.CompileShader(static_cast<int>(GLESShaderStage::Vertex), vertex.c_str());
    if (!api.CheckShader(vertexShader))
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        // Nothing is stored under the key, so the next request with the same key compiles again
        // and prints the message again.
        return false;
    }
    uint32_t program = api.CreateProgram(vertexShader, 0, 0, 0, s_FragmentShader);
    // The order position, normal, tangent is the layout of the destination vertex, and
    // SkinnedVertexStride must add up the same parts.
    const char* varyings[3];
    GLsizei count = 0;
    if ((channelMask & kSkinChannelPosition) != 0)
        varyings[count++] = "out_pos";
    if ((channelMask & kSkinChannelNormal) != 0)
        varyings[count++] = "out_normal";
    if ((channelMask & kSkinChannelTangent) != 0)
        varyings[count++] = "out_tangent";
    // The varyings take effect at the next link, so this has to come before LinkProgram.
    api.glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    api.LinkProgram(program);
    if (!api.CheckProgram(program))
    {
        PrintConsole("ERROR: Unable to link Transform Feedback shader!\n");
        api.DeleteShader(vertexShader);
        return false;
    }
    SkinningProgram record;
    record.program = program;
    record.vertexShader = vertexShader;
    if (methodKind == TFMethod::kUniformBlock)
    {
        const GLuint index = api.glGetUniformBlockIndex(program, "MtxBlock");
        api.glUniformBlockBinding(program, index, 0);
        record.location = static_cast<int32_t>(index);
    }
    else if (methodKind == TFMethod::kTexture)
    {
        record.location = api.glGetUniformLocation(program, "bones");
        // glUniform1i writes to the current program, so the program is made current first. The
        // sampler reads unit 0, where TextureTFMethod::Bind puts the bone texture.
        api.UseProgram(program, false);
        api.glUniform1i(record.location, 0);
    }
    else
        record.location = api.glGetUniformLocation(program, "bones");
    s_Programs[key] = record;
    return true;
}

void DrawSkinRequest(GfxDeviceGLES& device, const SkinRequest& request)
{
    GLESApi& api = device.GetApi();
    auto* destination = static_cast<DrawBufferGLES*>(request.destination);
    destination->EnsureWholeStorage();
    api.BindTransformFeedbackBuffer(0, destination->GetGLName());
    device.SetProgram(request.program->program, false, 0);
    // After SetProgram, because the uniform array is uploaded into the current program here. The
    // other two methods ignore the location.
    request.pose->method->Bind(request.program->location);

    const bool normals = (request.channelMask & kSkinChannelNormal) != 0;
    const bool tangents = (request.channelMask & kSkinChannelTangent) != 0;
    const uint8_t bones = static_cast<uint8_t>(request.bonesPerVertex);
    VertexDeclarationGLES declaration = {};
    // A channel is given as stream, byte offset, format and component count. Stream 0 is tightly
    // packed: position at 0, then the normal at 12 and the tangent at 24, or at 12 without
    // normals.
    declaration.layout.channels[0] = {0, 0, 0, 3};
    // Position and bone indices are present in every request. With everything on, bits 0, 1, 4, 5
    // and 7 stand in the same order as the shader's input locations 0 to 4.
    uint32_t mask = (1u << 0) | (1u << 4);
    if (normals)
    {
        declaration.layout.channels[1] = {0, 12, 0, 3};
        mask |= 1u << 1;
    }
    if (tangents)
    {
        declaration.layout.channels[7] = {0, static_cast<uint8_t>(normals ? 24 : 12), 0, 4};
        mask |= 1u << 7;
    }
    // The influence stream holds the float weights first and the integer indices behind them. Four
    // bones give 16 bytes of weights, indices at 16 and a stride of 32; two give 8, 8 and 16. A
    // single bone has no weights, just a 4-byte index.
    declaration.layout.channels[4] = {1, static_cast<uint8_t>(bones == 4 ? 16 : bones == 2 ? 8 : 0), 4, bones};
    if (bones > 1)
    {
        declaration.layout.channels[5] = {1, 0, 0, bones};
        mask |= 1u << 5;
    }
    const VertexStreamSource streams[2] = {request.source, {request.influences, bones == 4 ? 32u : bones == 2 ? 16u : 4u}};
    BindVertexAttributes(api, device, mask, declaration, streams, 0, 2, request.vertexCount);

    // One point per vertex, so the captured vertices come out one for one and in source order.
    api.DrawTransformFeedback(kTopologyPoints, request.vertexCount);

    request.pose->method->AfterDraw();
    // The GPU read the streams and wrote the destination: none of them may be
    // overwritten before this frame completes.
    static_cast<DrawBufferGLES*>(request.source.buffer)->MarkUsedByDraw();
    static_cast<DrawBufferGLES*>(request.influences)->MarkUsedByDraw();
    destination->MarkUsedByDraw();
    if (DataBufferGLES* data = destination->GetDataBuffer())
        data->MarkWritten();
}

// Draws everything queued, then restores the state. With an empty queue it still resets the
// bindings.
void FlushSkinRequests(GfxDeviceGLES& device)
{
    GLESApi& api = device.GetApi();
    // Only the captured outputs matter, so the points are dropped before they reach the
    // framebuffer.
    api.Enable(kGLESEnableRasterizerDiscard);
    for (const auto& entry : s_Queue)
        DrawSkinRequest(device, entry.second);
    s_Queue.clear();
    api.Disable(kGLESEnableRasterizerDiscard);
    if (api.GetCaps()->gles.maxUniformBufferBindings > 0)
        api.BindUniformBuffer(0, 0);
    // Frees the last destination from the feedback binding, so that later draws can read it as a
    // vertex buffer.
    api.BindTransformFeedbackBuffer(0, 0);
}
} // namespace

// ---- Methods ----

float* UniformTFMethod::Map(int32_t floatCount)
{
    m_Data.resize(static_cast<size_t>(std::max(floatCount, 0)));
    return m_Data.data();
}

void UniformTFMethod::Bind(int32_t location)
{
    // Uniform values belong to a program, so the matrices wait on the CPU and are uploaded for
    // each draw. Eight bones are 96 floats, or 24 vec4s, the size of the shader's array.
    m_Api.glUniform4fv(location, static_cast<GLsizei>(m_Data.size() / 4), m_Data.data());
}

bool UniformTFMethod::Supports(int32_t boneCount) const
{
    return UniformArrayHolds(*m_Api.GetCaps(), boneCount);
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer == nullptr)
        return;
    // The pool must get the buffer back unmapped, since its next user may map it.
    if (m_Mapped)
        m_Buffer->Unmap();
    GetBufferPoolGLES().ReleaseBuffer(m_Buffer);
}

// Swaps the buffer for one from the pool at each update instead of writing into the one that
// earlier draws read. Returns null for a size of 0 or a failed mapping, and the caller then skips
// Commit.
float* UniformBufferTFMethod::Map(int32_t floatCount)
{
    if (m_Buffer != nullptr)
    {
        if (m_Mapped)
            m_Buffer->Unmap();
        GetBufferPoolGLES().ReleaseBuffer(m_Buffer);
    }
    m_Mapped = false;
    const uint32_t size = static_cast<uint32_t>(std::max(floatCount, 0)) * 4;
    m_Buffer = GetBufferPoolGLES().AcquireBuffer(size, kDataBufferUsageConstant, false);
    if (size == 0)
        return nullptr;
    void* pointer = m_Buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    m_Mapped = pointer != nullptr;
    return static_cast<float*>(pointer);
}

// GL does not draw from a buffer that is still mapped this way, so this has to run between Map and
// the draw.
void UniformBufferTFMethod::Commit()
{
    if (!m_Mapped)
        return;
    m_Buffer->Unmap();
    m_Buffer->MarkWritten();
    m_Mapped = false;
}

void UniformBufferTFMethod::Bind(int32_t)
{
    // The program's block was bound to binding 0 when it was built.
    m_Api.BindUniformBuffer(0, m_Buffer != nullptr ? m_Buffer->GetName() : 0);
}

void UniformBufferTFMethod::AfterDraw()
{
    if (m_Buffer != nullptr)
        m_Buffer->MarkUsedByDraw();
}

bool UniformBufferTFMethod::Supports(int32_t boneCount) const
{
    return UniformBlockHolds(*m_Api.GetCaps(), boneCount);
}

TextureTFMethod::~TextureTFMethod()
{
    for (Slot& slot : m_Textures)
    {
        if (slot.name != 0)
            m_Device.GetApi().DeleteTexture(slot.name);
    }
}

float* TextureTFMethod::Map(int32_t floatCount)
{
    // A texture drawn from is left to the GPU; the next upload takes the next one.
    if (m_Drawn)
    {
        m_Current = (m_Current + 1) % 3;
        m_Drawn = false;
    }
    // The vector grows but does not shrink, so m_Bones and not its size says how much Commit
    // uploads: 96 floats are 8 bones.
    const size_t floats = static_cast<size_t>(std::max(floatCount, 0));
    if (m_Data.size() < floats)
        m_Data.resize(floats);
    m_Bones = static_cast<int32_t>(floats / kFloatsPerBone);
    return m_Data.data();
}

void TextureTFMethod::Commit()
{
    if (m_Bones == 0)
        return;
    GLESApi& api = m_Device.GetApi();
    Slot& slot = m_Textures[m_Current];
    // The program addresses rows by the rounded count, so the texture is
    // exactly that high: a taller one would be read at the wrong rows.
    if (slot.capacity != m_Bones)
    {
        if (slot.name != 0)
            api.DeleteTexture(slot.name);
        api.glGenTextures(1, &slot.name);
        // Three texels wide, one for each matrix row, and one texel row per bone.
        api.AllocateTexture(slot.name, 2, kFormatRGBA32F, 1, 3, m_Bones, 1);
        slot.capacity = m_Bones;
    }
    api.UploadTextureLevel(slot.name, 2, 0, kFormatRGBA32F, 0, 3, m_Bones, 1, static_cast<size_t>(m_Bones) * kFloatsPerBone * 4,
                           m_Data.data());
}

void TextureTFMethod::Bind(int32_t)
{
    // Through the device's unit record, with a point sampler, so that its
    // later bindings of unit 0 are not skipped as current.
    m_Device.BindTextureUnit(m_Textures[m_Current].name, 2, 0, 0);
}

void TextureTFMethod::AfterDraw()
{
    m_Device.BindTextureUnit(0, 2, 0, 0);
    // Set here and not in Map, so several updates without a draw between them refill the same
    // texture, and several draws of one pose share it.
    m_Drawn = true;
}

bool TextureTFMethod::Supports(int32_t boneCount) const
{
    // Bones run along the texture's height, so the count is bound by the largest texture side.
    return m_Device.GetApi().GetCaps()->maxTextureSize >= boneCount;
}

// ---- Texts and keys ----

int32_t RoundSkinBoneCount(int32_t boneCount)
{
    // The count is part of the program key and compiled into the shader, so rounding lets similar
    // skeletons share a program. 1 and 8 give 8, 9 gives 16, and zero or less gives 0.
    return boneCount <= 0 ? 0 : (boneCount + 7) / 8 * 8;
}

// Tries the uniform array, then the block, and falls back to the texture. With 1024 components and
// 16384-byte blocks, 80 bones take the array, 88 the block and 344 the texture.
int32_t ChooseTFMethodKind(const GLESApi& api, int32_t boneCount)
{
    const GraphicsCaps& caps = *api.GetCaps();
    if (UniformArrayHolds(caps, boneCount))
        return TFMethod::kUniformArray;
    if (UniformBlockHolds(caps, boneCount))
        return TFMethod::kUniformBlock;
    return TFMethod::kTexture;
}

void WriteSkinPoseRows(float* out, const Matrix4x4f* bones, int32_t count)
{
    for (int32_t bone = 0; bone < count; ++bone)
    {
        const float* m = bones[bone].GetPtr();
        for (int32_t row = 0; row < 3; ++row)
        {
            // The source is column-major, so row 0 gathers elements 0, 4, 8 and 12, which leaves
            // the translation in the fourth float of each row.
            for (int32_t column = 0; column < 4; ++column)
                *out++ = m[column * 4 + row];
        }
    }
}

uint64_t SkinningProgramKey(uint32_t channelMask, int32_t bonesPerVertex, int32_t methodKind, int32_t boneCount)
{
    // Packs the values into separate bit ranges: the mask from bit 0, bones per vertex from 16,
    // the method from 19 and the bone count from 25. Two different programs would share a key if
    // the mask reached 65536 or bones per vertex reached 8.
    return uint64_t{channelMask} + static_cast<uint64_t>(bonesPerVertex) * 65536u + static_cast<uint64_t>(methodKind) * 524288u +
           static_cast<uint64_t>(boneCount) * 33554432u;
}

// Bytes per captured vertex: 12 for position alone, 40 with normal and tangent.
uint32_t SkinnedVertexStride(uint32_t channelMask)
{
    uint32_t floats = 0;
    if ((channelMask & kSkinChannelPosition) != 0)
        floats += 3;
    if ((channelMask & kSkinChannelNormal) != 0)
        floats += 3;
    if ((channelMask & kSkinChannelTangent) != 0)
        floats += 4;
    return floats * 4;
}

// Rasterization is off while skinning, so the colour goes nowhere; the shader is there because an
// ES program does not link without a fragment stage.
std::string MakeSkinningFragmentText(bool es)
{
    std::string text = std::string("#version ") + (es ? "300 es" : "150") + "\n" + "\n";
    // ES fragment shaders have no default float precision.
    if (es)
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return text;
}

std::string MakeSkinningVertexText(bool es, int32_t boneCount, int32_t bonesPerVertex, uint32_t channelMask, int32_t methodKind)
{
    const bool normals = (channelMask & kSkinChannelNormal) != 0;
    const bool tangents = (channelMask & kSkinChannelTangent) != 0;
    const char* precision = es ? " highp " : " ";
    std::string text = std::string("#version ") + (es ? "300 es\n" : "150\n") + "\n";
    // GLSL 1.50 has no layout locations for vertex inputs without this extension; ES 3.00 has them
    // built in.
    if (!es)
        text += "#extension GL_ARB_explicit_attrib_location : enable\n";
    // The two constants serve the texture lookup, which needs row centres. Bone 3 of 8 is read at
    // 3/8 + 0.5/8 = 0.4375, the middle of row 3.
    text += "const int max_bone_count = " + std::to_string(boneCount) + ";\nconst" + precision +
            "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst" + precision +
            "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=" + "0" + ") in vec3 in_vertex;\n";
    if (normals)
        text += Location(1) + ") in vec3 in_normal;\n";
    const int32_t t = normals ? 2 : 1;
    if (bonesPerVertex == 2)
        text += Location(t) + ") in ivec2 in_boneIndices;\n" + Location(t + 1) + ") in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        text += Location(t) + ") in ivec4 in_boneIndices;\n" + Location(t + 1) + ") in vec4  in_boneWeights;\n";
    else if (bonesPerVertex == 1)
        text += Location(t) + ") in int in_boneIndices;\n";
    // A single bone has no weights input, so the tangent moves up by one location. With normals
    // and four bones, indices are at 2, weights at 3 and the tangent at 4.
    if (tangents)
        text += Location(bonesPerVertex == 1 ? t + 1 : t + 2) + ") in vec4 in_tangent;\n";
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    if (methodKind == TFMethod::kUniformBlock)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (methodKind == TFMethod::kTexture)
        text += std::string("uniform") + precision + "sampler2D bones;\n";
    else
        text += "uniform vec4 bones[max_bone_count*3];\n";
    // The three branches leave mat4( open, and the text after them closes it with the constant
    // fourth row. In the texture variant, 0.166, 0.5 and 0.833 are the centres of the three texels
    // across.
    text += "#define GET_MATRIX(idx) ";
    if (methodKind == TFMethod::kUniformBlock)
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (methodKind == TFMethod::kTexture)
        text += std::string("mat4(") + "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), " +
                "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), " +
                "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 1)
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first influence is applied whatever its weight, and the others only above zero. The
        // sum is not normalised, so the weights have to add up to 1.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        text += "\tif(in_boneWeights[1] > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            text += "\tif(in_boneWeights[2] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            text += "\tif(in_boneWeights[3] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    // GET_MATRIX puts the matrix rows into mat4 columns, so the vector stands on the left of the
    // product.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the translation out of directions. The result is not brought back to unit
    // length.
    if (normals)
        text += "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    // The tangent's w is passed on unchanged.
    if (tangents)
        text += "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    text += "}\n";
    return text;
}

// ---- Updates, requests, the cache ----

void UpdateSkinPoseBufferGLES(GfxDeviceGLES& device, TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int32_t boneCount)
{
    const int32_t rounded = RoundSkinBoneCount(boneCount);
    // The method is replaced only when it cannot hold the new count. A pose that shrinks keeps its
    // method, even where a new pose of that size would get another.
    if (rounded != pose.boneCount && pose.method != nullptr && !pose.method->Supports(rounded))
        pose.method.reset();
    pose.boneCount = rounded;
    if (pose.method == nullptr)
    {
        switch (ChooseTFMethodKind(device.GetApi(), rounded))
        {
        case TFMethod::kUniformArray:
            pose.method = std::make_unique<UniformTFMethod>(device.GetApi());
            break;
        case TFMethod::kUniformBlock:
            pose.method = std::make_unique<UniformBufferTFMethod>(device.GetApi());
            break;
        default:
            pose.method = std::make_unique<TextureTFMethod>(device);
            break;
        }
    }
    float* out = pose.method->Map(rounded * kFloatsPerBone);
    if (out == nullptr)
        return;
    // Writes the real bones only. With 5 bones rounded to 8, the last three matrices are not
    // filled here, so no influence may refer to them.
    if (bones != nullptr)
        WriteSkinPoseRows(out, bones, std::min(rounded, boneCount));
    pose.method->Commit();
}

void SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource& source, GfxBuffer* influences, TransformFeedbackSkinPoseBuffer* pose,
                   GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    // A request without its buffers or a pose that was never updated has
    // nothing to draw from.
    if (pose != nullptr && pose->method != nullptr && source.buffer != nullptr && influences != nullptr && destination != nullptr &&
        vertexCount > 0)
    {
        GLESApi& api = device.GetApi();
        const int32_t kind = pose->method->GetKind();
        // Uses the method and rounded count the pose has now, so the program's bone array matches
        // the pose's data at this moment.
        const uint64_t key = SkinningProgramKey(channelMask, bonesPerVertex, kind, pose->boneCount);
        auto found = s_Programs.find(key);
        // If the build fails, the request is dropped and nothing is queued for it.
        if (found == s_Programs.end() &&
            BuildSkinningProgram(api, key, IsGLLevelES(api.GetLevel()), pose->boneCount, bonesPerVertex, channelMask, kind))
            found = s_Programs.find(key);
        if (found != s_Programs.end())
        {
            const SkinningProgram& program = found->second;
            s_Queue.emplace(program.program,
                            SkinRequest{source, &program, destination, pose, influences, vertexCount, bonesPerVertex, channelMask});
        }
    }
    // Runs even when this call queued nothing, so requests from earlier calls are still drawn.
    if (flush)
        FlushSkinRequests(device);
}

// Has to be called before a pose is destroyed, because queued requests still point to it.
void ForgetSkinPoseBuffer(const TransformFeedbackSkinPoseBuffer* pose)
{
    for (auto it = s_Queue.begin(); it != s_Queue.end();)
        it = it->second.pose == pose ? s_Queue.erase(it) : std::next(it);
}

void ReleaseSkinningPrograms(GLESApi& api)
{
    // Queued requests name the programs deleted here.
    s_Queue.clear();
    for (auto& entry : s_Programs)
    {
        api.DeleteProgram(entry.second.program);
        api.DeleteShader(entry.second.vertexShader);
    }
    s_Programs.clear();
    if (s_FragmentShader != 0)
        api.DeleteShader(s_FragmentShader);
    // Makes the next build compile the shared shader again.
    s_FragmentShader = 0;
}

size_t GetSkinningProgramCount()
{
    return s_Programs.size();
}

size_t GetQueuedSkinRequestCount()
{
    return s_Queue.size();
}

uint32_t GetSkinningProgram(uint64_t key)
{
    auto found = s_Programs.find(key);
    // Looks the key up without adding an entry and gives 0 when no program was built for it.
    return found != s_Programs.end() ? found->second.program : 0;
}
