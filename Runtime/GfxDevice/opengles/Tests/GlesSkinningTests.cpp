// Transform-feedback skinning on the OpenGL ES device on Mesa, with the
// GPU-skinning capability set by the tests (the capability rules leave it
// off): the generated texts, the pose buffers and their methods, the program
// cache, the batched flush on the recording table, and skinned vertices read
// back against a CPU reference.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesBufferReadBack.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// With these three channels a skinned vertex takes 12 + 12 + 16 = 40 bytes.
constexpr uint32_t kAllChannels = kSkinChannelPosition | kSkinChannelNormal | kSkinChannelTangent;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Compares the whole text, so spaces, tabs and line ends count too. With one bone per vertex there
// is no weight attribute and no blending: the index is a plain int and picks the matrix directly.
TEST(GlesSkinningTexts, OneBonePositionOnlyVertexText)
{
    const std::string expected = "#version 300 es\n"
                                 "\n"
                                 "const int max_bone_count = 8;\n"
                                 "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                                 "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
                                 "layout(location=0) in vec3 in_vertex;\n"
                                 "layout(location=1) in int in_boneIndices;\n"
                                 "out vec3 out_pos;\n"
                                 "\n"
                                 "uniform vec4 bones[max_bone_count*3];\n"
                                 "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]"
                                 ", vec4(0.0, 0.0, 0.0, 1.0))\n"
                                 "\n"
                                 "void main(void)\n"
                                 "{\n"
                                 "\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
                                 " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"
                                 "\tout_pos = (inpos * localToWorldMatrix).xyz;\n"
                                 "\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
                                 "}\n";
    EXPECT_EQ(MakeSkinningVertexText(true, 8, 1, kSkinChannelPosition, TFMethod::kUniformArray), expected);
    EXPECT_EQ(MakeSkinningFragmentText(true),
              "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n");
    EXPECT_EQ(MakeSkinningFragmentText(false),
              "#version 150\n\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n");
}

// Attribute locations follow the channel order: position, normal, indices, weights, tangent.
TEST(GlesSkinningTexts, DeclarationsByChannelsBonesAndMethod)
{
    struct Case
    {
        // Bones per vertex, which sets the width of the index and weight attributes. It is not the
        // size of the bone array, which is 16 for these cases.
        int32_t bones;
        uint32_t channels;
        int32_t kind;
        bool es;
        // Parts that must occur somewhere in the text. Their order relative to one another is not
        // checked.
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Locations are handed out only to attributes that are declared. Position and tangent with one
    // bone give position 0, indices 1 and tangent 2, since there is neither a normal nor a weight.
    // With four bones and the three channels the tangent moves to 4.
    const Case cases[] = {
        {2,
         kSkinChannelPosition,
         0,
         true,
         {"layout(location=1) in ivec2 in_boneIndices;\n", "layout(location=2) in vec2  in_boneWeights;\n",
          "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n "},
         {"in_normal", "in_tangent", "in_boneWeights[2]"}},
        {4,
         kAllChannels,
         1,
         true,
         {"layout(location=1) in vec3 in_normal;\n", "layout(location=2) in ivec4 in_boneIndices;\n",
          "layout(location=3) in vec4  in_boneWeights;\n", "layout(location=4) in vec4 in_tangent;\n",
          "out vec3 out_pos;\nout vec3 out_normal;\nout vec4 out_tangent;\n\n",
          "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n", "mat4( Matrices.bones[int(idx)*3 + 0]",
          "\tif(in_boneWeights[3] > 0.0)\n",
          "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n"},
         {}},
        {1,
         kSkinChannelPosition | kSkinChannelTangent,
         2,
         true,
         // The texture's rows are read at full precision (a vertex shader's samplers default to lowp).
         {"layout(location=1) in int in_boneIndices;\n", "layout(location=2) in vec4 in_tangent;\n", "uniform highp sampler2D bones;\n",
          "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ",
          "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) , vec4(0.0, 0.0, 0.0, 1.0))"},
         {"in_normal", "in_boneWeights"}},
        {2,
         kSkinChannelPosition | kSkinChannelNormal,
         2,
         false,
         {"#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n", "const float max_bone_count_inv",
          "layout(location=2) in ivec2 in_boneIndices;\n", "uniform sampler2D bones;\n",
          "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n"},
         {"highp"}},
    };
    for (const Case& c : cases)
    {
        const std::string text = MakeSkinningVertexText(c.es, 16, c.bones, c.channels, c.kind);
        for (const std::string& part : c.present)
            EXPECT_TRUE(Contains(text, part)) << c.bones << " bones, kind " << c.kind << ": no «" << part << "» in\n" << text;
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Contains(text, part)) << c.bones << " bones, kind " << c.kind << ": «" << part << "» in\n" << text;
    }
}

TEST(GlesSkinningTexts, RoundingKeysAndPoseRows)
{
    // Counts round up to a multiple of 8, so 9 gives 16 and 17 gives 24. Zero and negative counts
    // give 0.
    const std::pair<int32_t, int32_t> rounding[] = {{-3, 0}, {0, 0}, {1, 8}, {8, 8}, {9, 16}, {17, 24}};
    for (const auto& [count, rounded] : rounding)
        EXPECT_EQ(RoundSkinBoneCount(count), rounded) << count;
    // The factors are powers of two that give the parts their own bits: channels from bit 0, bones
    // per vertex from bit 16, the method from bit 19 and the rounded bone count from bit 25. The
    // last product is 64 bits wide because a count of 128 would already reach bit 32.
    EXPECT_EQ(SkinningProgramKey(0x83, 4, 2, 16), 0x83u + 4u * 65536u + 2u * 524288u + 16ull * 33554432u);
    EXPECT_EQ(SkinnedVertexStride(kSkinChannelPosition), 12u);
    EXPECT_EQ(SkinnedVertexStride(kAllChannels), 40u);

    float elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = static_cast<float>(i);
    const Matrix4x4f bone(elements);
    float rows[12] = {};
    WriteSkinPoseRows(rows, &bone, 1);
    // Element i holds the value i and the matrix is stored by columns, so its first row is
    // elements 0, 4, 8 and 12. Three rows are written for a bone. The fourth (3, 7, 11, 15) is
    // left out, and the shader puts 0, 0, 0, 1 in its place.
    const float expected[12] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
}

// A deterministic affine bone: a rotation about an axis, a scale and a translation.
Matrix4x4f MakeBone(int32_t index)
{
    // Neighbouring bones differ in angle, axis and offset, so a vertex that reads the wrong bone
    // lands visibly elsewhere. Being a pure function of the index, the bone comes out the same
    // wherever it is made.
    const float angle = 0.3f + 0.7f * static_cast<float>(index);
    const float c = std::cos(angle), s = std::sin(angle);
    // The scale cycles through 1, 1.125 and 1.25.
    const float scale = 1.0f + 0.125f * static_cast<float>(index % 3);
    Matrix4x4f m;
    m.SetIdentity();
    // Even bones turn about z and odd ones about x. The axis of rotation gets the scale as well,
    // which keeps the scaling uniform.
    if (index % 2 == 0)
    {
        m.Get(0, 0) = c * scale;
        m.Get(0, 1) = -s * scale;
        m.Get(1, 0) = s * scale;
        m.Get(1, 1) = c * scale;
        m.Get(2, 2) = scale;
    }
    else
    {
        m.Get(1, 1) = c * scale;
        m.Get(1, 2) = -s * scale;
        m.Get(2, 1) = s * scale;
        m.Get(2, 2) = c * scale;
        m.Get(0, 0) = scale;
    }
    // The translation sits in the fourth column. Bone 2, for example, gets (1, -0.5, 1).
    m.Get(0, 3) = 0.5f * static_cast<float>(index);
    m.Get(1, 3) = -0.25f * static_cast<float>(index);
    m.Get(2, 3) = 1.0f;
    return m;
}

// A mesh's source vertices (position, normal, tangent as the channels ask)
// and bone influences in the stream layouts of the bones per vertex.
struct SkinMesh
{
    std::vector<float> vertices;
    std::vector<uint8_t> influences;
    // The CPU result as floats, interleaved like the captured output: position, then normal and
    // tangent where the channels ask for them.
    std::vector<float> expected;
    // Strides are in bytes, although vertices and expected count floats.
    uint32_t stride = 0;
    uint32_t influenceStride = 0;
};

// Builds the input streams and the CPU reference in one pass, so both use the same weights and
// indices. The bones must be those the pose holds when the mesh is skinned, and there must be at
// least one, since indices are taken modulo their number.
SkinMesh MakeMesh(int32_t vertexCount, int32_t bonesPerVertex, uint32_t channels, const std::vector<Matrix4x4f>& bones)
{
    SkinMesh mesh;
    const bool normals = (channels & kSkinChannelNormal) != 0;
    const bool tangents = (channels & kSkinChannelTangent) != 0;
    mesh.stride = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0);
    // One bone needs just a 4-byte index. Otherwise a bone takes a float weight and an int index,
    // 8 bytes together, so 2 bones take 16 bytes and 4 take 32.
    mesh.influenceStride = bonesPerVertex == 1 ? 4 : bonesPerVertex * 8;
    const int32_t boneCount = static_cast<int32_t>(bones.size());
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        const float f = static_cast<float>(v);
        const float position[3] = {0.1f * f - 1.0f, 0.5f - 0.03f * f, 0.02f * f};
        const float normal[3] = {0.6f, 0.0f, 0.8f};
        // The sign in w alternates between vertices, which shows whether w is carried over per
        // vertex.
        const float tangent[4] = {0.0f, 1.0f, 0.0f, v % 2 == 0 ? 1.0f : -1.0f};
        mesh.vertices.insert(mesh.vertices.end(), position, position + 3);
        if (normals)
            mesh.vertices.insert(mesh.vertices.end(), normal, normal + 3);
        if (tangents)
            mesh.vertices.insert(mesh.vertices.end(), tangent, tangent + 4);

        float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        int32_t indices[4] = {};
        // Spreads the influences over the bones. With 11 bones, vertex 2 gets the indices 6, 0, 5
        // and 10, from 6, 11, 16 and 21 modulo 11.
        for (int32_t i = 0; i < bonesPerVertex; ++i)
            indices[i] = (v * 3 + i * 5) % boneCount;
        if (bonesPerVertex == 2)
        {
            weights[0] = 0.75f;
            // A third of the vertices get a second weight of zero, so an influence that adds
            // nothing is covered too. The first weight then makes up the rest: vertex 0 has 1 and
            // 0, vertex 1 has 0.75 and 0.25.
            weights[1] = v % 3 == 0 ? 0.0f : 0.25f;
            weights[0] = 1.0f - weights[1];
        }
        else if (bonesPerVertex == 4)
        {
            // These weights are exact in binary and add up to exactly 1, so they bring no rounding
            // error into the comparison.
            const float w[4] = {0.5f, 0.25f, 0.125f, 0.125f};
            std::copy(w, w + 4, weights);
        }
        const size_t at = mesh.influences.size();
        // The stream grows before an address into it is taken, because resizing may move the
        // storage.
        mesh.influences.resize(at + mesh.influenceStride);
        // The weight is not stored for one bone. It stays 1 in the local array, where the blend
        // below still uses it.
        if (bonesPerVertex == 1)
            std::memcpy(&mesh.influences[at], indices, 4);
        else
        {
            // The weights of a vertex come first and its indices follow them, so with 4 bones the
            // indices begin at byte 16.
            std::memcpy(&mesh.influences[at], weights, static_cast<size_t>(bonesPerVertex) * 4);
            std::memcpy(&mesh.influences[at + static_cast<size_t>(bonesPerVertex) * 4], indices, static_cast<size_t>(bonesPerVertex) * 4);
        }

        // The blended 3 x 4 rows applied to the point, the normal and the tangent.
        double m[3][4] = {};
        // Blends the matrices first and applies the result once, as the shader does. The sums are
        // doubles, so the reference adds little rounding of its own.
        for (int32_t i = 0; i < bonesPerVertex; ++i)
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 4; ++col)
                    m[r][col] += static_cast<double>(weights[i]) * bones[static_cast<size_t>(indices[i])].Get(r, col);
        // The position counts as a point, so the fourth column is added. Normals and tangents
        // below are directions and leave it out, like the 0.0 the shader gives them as w. Nothing
        // is normalised, so the bone's scale stays in the result.
        for (int r = 0; r < 3; ++r)
            mesh.expected.push_back(static_cast<float>(m[r][0] * position[0] + m[r][1] * position[1] + m[r][2] * position[2] + m[r][3]));
        if (normals)
            for (int r = 0; r < 3; ++r)
                mesh.expected.push_back(static_cast<float>(m[r][0] * normal[0] + m[r][1] * normal[1] + m[r][2] * normal[2]));
        if (tangents)
        {
            for (int r = 0; r < 3; ++r)
                mesh.expected.push_back(static_cast<float>(m[r][0] * tangent[0] + m[r][1] * tangent[1] + m[r][2] * tangent[2]));
            // The tangent's w is passed through untransformed, as in the shader.
            mesh.expected.push_back(tangent[3]);
        }
    }
    return mesh;
}

std::vector<Matrix4x4f> MakeBones(int32_t count)
{
    std::vector<Matrix4x4f> bones;
    for (int32_t i = 0; i < count; ++i)
        bones.push_back(MakeBone(i));
    return bones;
}

// Holds a recorded device with GPU skinning turned on and owns what the tests create through its
// helpers. A usual test makes a pose, updates it with bones, uploads a mesh built from the same
// bones, skins it and compares the read-back with the mesh's expected floats.
class GlesSkinning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 16, 16));
        // The capability rules leave GPU skinning off; these tests turn it on.
        ASSERT_FALSE(Caps().hasGPUSkinning);
        Caps().hasGPUSkinning = true;
    }
    // Runs while m_Gles, and with it the device, still exists. A pose or buffer that a test
    // deletes itself must not be in these lists, or it would be deleted twice.
    void TearDown() override
    {
        for (GpuSkinPoseBuffer* pose : m_Poses)
            Device().DeleteGPUSkinPoseBuffer(pose);
        for (GfxBuffer* buffer : m_Buffers)
            Device().DeleteBuffer(buffer);
    }
    GfxDeviceGLES& Device() { return m_Gles.Device(); }
    // This is a reference to the capabilities the device itself reads, so a write here changes how
    // it behaves from then on.
    GraphicsCaps& Caps() { return *Device().GetApi().GetCaps(); }
    // Forces the method new pose buffers get.
    void ForceMethod(int32_t kind)
    {
        // The uniform array is what a pose gets with the capabilities left as they are.
        if (kind == TFMethod::kUniformArray)
            return;
        // 40 components hold (40 / 4 - 10) / 3 = 0 bones, which rules out the uniform array and
        // leaves the uniform block. Taking uniform buffers away as well leaves the texture. These
        // changes last for the rest of the test, so a later call can restrict the choice further
        // but cannot widen it again.
        Caps().gles.maxVertexUniformComponents = 40;
        if (kind == TFMethod::kTexture)
            Caps().gles.hasUniformBuffers = false;
    }
    // The cast relies on this device making transform-feedback pose buffers. The pose has no
    // method until its first update, so tests must not follow that pointer before then.
    TransformFeedbackSkinPoseBuffer* NewPose()
    {
        GpuSkinPoseBuffer* pose = Device().CreateGPUSkinPoseBuffer();
        m_Poses.push_back(pose);
        return static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    }
    // The size is in bytes. Null data makes a buffer of that size without contents, as the
    // skinning destinations use it.
    GfxBuffer* NewBuffer(const void* data, size_t size)
    {
        GfxBuffer* buffer = Device().CreateVertexBuffer();
        Device().UpdateBuffer(buffer, 0, 0, size, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    struct Uploaded
    {
        // The pointers are borrowed: the buffers belong to m_Buffers, so copying this struct is
        // harmless.
        VertexStreamSource source;
        GfxBuffer* influences;
        GfxBuffer* destination;
    };
    Uploaded Upload(const SkinMesh& mesh)
    {
        Uploaded made;
        made.source = {NewBuffer(mesh.vertices.data(), mesh.vertices.size() * 4), mesh.stride};
        made.influences = NewBuffer(mesh.influences.data(), mesh.influences.size());
        // Sized from the expected floats, so the destination has room for exactly the vertices and
        // channels of this mesh.
        made.destination = NewBuffer(nullptr, mesh.expected.size() * 4);
        return made;
    }
    std::vector<float> ReadBack(GfxBuffer* buffer, size_t floats) { return ReadBackGlesBufferFloats(buffer, floats); }
    void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
    {
        // A size mismatch ends this helper but not the calling test. The loop then reports at most
        // five floats, so that one wrong bone does not flood the log.
        ASSERT_EQ(actual.size(), expected.size());
        int failures = 0;
        for (size_t i = 0; i < actual.size() && failures < 5; ++i)
        {
            if (std::fabs(actual[i] - expected[i]) > 1e-5f)
            {
                ADD_FAILURE() << what << ": float " << i << " is " << actual[i] << ", expected " << expected[i];
                ++failures;
            }
        }
    }
    // Skins the mesh with the pose in one flushed request; answers the read-back.
    std::vector<float> Skin(TransformFeedbackSkinPoseBuffer* pose, const SkinMesh& mesh, int32_t vertexCount, int32_t bonesPerVertex,
                            uint32_t channels)
    {
        const Uploaded buffers = Upload(mesh);
        // The last argument asks for a flush. Without it the request would stay queued and the
        // destination would be read before anything was written to it.
        Device().SkinOnGPU(buffers.source, buffers.influences, pose, buffers.destination, vertexCount, bonesPerVertex, channels, true);
        return ReadBack(buffers.destination, mesh.expected.size());
    }

    GlesRecordedDevice m_Gles;
    std::vector<GpuSkinPoseBuffer*> m_Poses;
    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(GlesSkinning, NoPoseBufferWithoutTheCapability)
{
    Caps().hasGPUSkinning = false;
    EXPECT_EQ(Device().CreateGPUSkinPoseBuffer(), nullptr);
    Caps().hasGPUSkinning = true;
    // With the capability back on a pose is made, but it starts with no bones and no method. The
    // method is chosen at the first update.
    GpuSkinPoseBuffer* pose = NewPose();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->GetBoneCount(), 0);
    EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->method, nullptr);
}

// One bone gives room for 8, of which the first is written; the program
// declares 8 and skins with it.
TEST_F(GlesSkinning, OneBoneGivesRoomForEight)
{
    TransformFeedbackSkinPoseBuffer* pose = NewPose();
    const std::vector<Matrix4x4f> bones = MakeBones(1);
    Device().UpdateSkinPoseBuffer(pose, bones.data(), 1);
    EXPECT_EQ(pose->GetBoneCount(), 8);
    ASSERT_NE(pose->method, nullptr);
    EXPECT_EQ(pose->method->GetKind(), TFMethod::kUniformArray);

    const SkinMesh mesh = MakeMesh(12, 1, kSkinChannelPosition, bones);
    ExpectNear(Skin(pose, mesh, 12, 1, kSkinChannelPosition), mesh.expected, "1 bone");
    // The key takes the rounded count of 8 and not the single bone that was given. A program built
    // for 8 bones can thus serve poses of 1 to 8.
    EXPECT_NE(GetSkinningProgram(SkinningProgramKey(kSkinChannelPosition, 1, TFMethod::kUniformArray, 8)), 0u);
    EXPECT_EQ(GetSkinningProgramCount(), 1u);
}

// 9 bones after 8 round to 16; the uniform-array method stays only while it
// holds 16, that is while (V / 4 - 10) / 3 > 16.
TEST_F(GlesSkinning, NineAfterEightGivesSixteen)
{
    struct Case
    {
        int32_t vertexUniforms;
        bool replaced;
        int32_t kindAfter;
    };
    // Read before the loop overwrites the capability, so that the first case runs with the
    // device's own limit.
    const int32_t defaultUniforms = Caps().gles.maxVertexUniformComponents;
    // 232 components hold (58 - 10) / 3 = 16 bones: too few for 16; 244 hold 17.
    const Case cases[] = {
        {defaultUniforms, false, TFMethod::kUniformArray}, {232, true, TFMethod::kUniformBlock}, {244, false, TFMethod::kUniformArray}};
    const std::vector<Matrix4x4f> bones = MakeBones(9);
    for (const Case& c : cases)
    {
        Caps().gles.maxVertexUniformComponents = c.vertexUniforms;
        TransformFeedbackSkinPoseBuffer* pose = NewPose();
        // Eight bones fit the uniform array in the three cases, since even 232 components hold 16.
        // With 9 bones the pose needs 16, and the test 16 > 16 fails at 232 while 17 > 16 passes
        // at 244.
        Device().UpdateSkinPoseBuffer(pose, bones.data(), 8);
        EXPECT_EQ(pose->GetBoneCount(), 8);
        const TFMethod* before = pose->method.get();
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(before->GetKind(), TFMethod::kUniformArray);
        Device().UpdateSkinPoseBuffer(pose, bones.data(), 9);
        EXPECT_EQ(pose->GetBoneCount(), 16) << c.vertexUniforms;
        // A replacement may take the freed address, so only a kept method is compared by identity.
        if (!c.replaced)
        {
            EXPECT_EQ(pose->method.get(), before) << c.vertexUniforms;
        }
        EXPECT_EQ(pose->method->GetKind(), c.kindAfter) << c.vertexUniforms;
    }
}

// Without normals and tangents only "out_pos" is captured: 12 bytes a vertex.
TEST_F(GlesSkinning, PositionOnlyCapturesOnlyOutPos)
{
    TransformFeedbackSkinPoseBuffer* pose = NewPose();
    const std::vector<Matrix4x4f> bones = MakeBones(3);
    Device().UpdateSkinPoseBuffer(pose, bones.data(), 3);
    // Seven vertices with two bones each. The three bones of the pose round to 8, hence the 8 in
    // the program key below.
    const SkinMesh mesh = MakeMesh(7, 2, kSkinChannelPosition, bones);
    ExpectNear(Skin(pose, mesh, 7, 2, kSkinChannelPosition), mesh.expected, "position only");

    const uint32_t program = GetSkinningProgram(SkinningProgramKey(kSkinChannelPosition, 2, TFMethod::kUniformArray, 8));
    ASSERT_NE(program, 0u);
    GLint count = 0;
    glGetProgramiv(program, GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
    ASSERT_EQ(count, 1);
    char name[32] = {};
    GLsizei size = 0;
    GLenum type = 0;
    glGetTransformFeedbackVarying(program, 0, sizeof(name), nullptr, &size, &type, name);
    EXPECT_STREQ(name, "out_pos");
    EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT_VEC3));
}

// Skinned positions, normals and tangents equal the CPU's for every method
// and bones per vertex, over two frames (the texture method moves to its
// next texture).
TEST_F(GlesSkinning, ReadBackEqualsCpuReference)
{
    const std::vector<Matrix4x4f> bones = MakeBones(11);
    // The order matters because ForceMethod does not restore capabilities: the uniform array needs
    // them untouched, the block needs the lower limit and the texture also needs uniform buffers
    // gone.
    for (int32_t kind : {TFMethod::kUniformArray, TFMethod::kUniformBlock, TFMethod::kTexture})
    {
        ForceMethod(kind);
        TransformFeedbackSkinPoseBuffer* pose = NewPose();
        for (int32_t frame = 0; frame < 2; ++frame)
        {
            // The second frame lifts the bones by 0.5 in y, so a draw that still read the first
            // frame's pose would miss the reference.
            std::vector<Matrix4x4f> posed = bones;
            for (Matrix4x4f& bone : posed)
                bone.Get(1, 3) += 0.5f * static_cast<float>(frame);
            Device().UpdateSkinPoseBuffer(pose, posed.data(), static_cast<int32_t>(posed.size()));
            ASSERT_EQ(pose->method->GetKind(), kind);
            for (int32_t perVertex : {1, 2, 4})
            {
                // Built from the moved bones, so the expected values follow the frame.
                const SkinMesh mesh = MakeMesh(33, perVertex, kAllChannels, posed);
                ExpectNear(Skin(pose, mesh, 33, perVertex, kAllChannels), mesh.expected,
                           "kind " + std::to_string(kind) + ", " + std::to_string(perVertex) + " bones, frame " + std::to_string(frame));
            }
        }
        EXPECT_EQ(Device().GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << kind;
    }
}

// A pose that shrinks keeps its texture method; the texture is made again at
// the new height, which the program's row addressing assumes.
TEST_F(GlesSkinning, TextureMethodFollowsAShrinkingPose)
{
    ForceMethod(TFMethod::kTexture);
    TransformFeedbackSkinPoseBuffer* pose = NewPose();
    const std::vector<Matrix4x4f> bones = MakeBones(16);
    // The repeated 16s move through textures of height 16 before the pose drops to 5 bones, which
    // round to 8. The program finds a bone's row at (index + 0.5) / height: for bone 4 that is
    // 0.5625 at height 8 but 0.28125 at height 16, so a texture left at the old height would give
    // the wrong row.
    for (int32_t count : {16, 16, 16, 5})
    {
        Device().UpdateSkinPoseBuffer(pose, bones.data(), count);
        const auto* method = static_cast<const TextureTFMethod*>(pose->method.get());
        EXPECT_EQ(method->GetCapacity(method->GetCurrentIndex()), RoundSkinBoneCount(count));
        // The mesh may refer just to bones that were uploaded, so the reference gets the shortened
        // list.
        const std::vector<Matrix4x4f> used(bones.begin(), bones.begin() + count);
        const SkinMesh mesh = MakeMesh(9, 4, kSkinChannelPosition, used);
        ExpectNear(Skin(pose, mesh, 9, 4, kSkinChannelPosition), mesh.expected, std::to_string(count) + " bones");
    }
}

// Two meshes of one texture pose in one flush both read the uploaded rows;
// the next upload takes the next texture.
TEST_F(GlesSkinning, TextureMethodServesTwoDrawsOfOnePose)
{
    ForceMethod(TFMethod::kTexture);
    TransformFeedbackSkinPoseBuffer* pose = NewPose();
    const std::vector<Matrix4x4f> bones = MakeBones(6);
    Device().UpdateSkinPoseBuffer(pose, bones.data(), 6);
    const SkinMesh one = MakeMesh(6, 1, kSkinChannelPosition, bones);
    const SkinMesh two = MakeMesh(8, 4, kSkinChannelPosition, bones);
    const Uploaded first = Upload(one);
    const Uploaded second = Upload(two);
    // The first request only waits in the queue. The flush asked for with the second one draws
    // both.
    Device().SkinOnGPU(first.source, first.influences, pose, first.destination, 6, 1, kSkinChannelPosition, false);
    Device().SkinOnGPU(second.source, second.influences, pose, second.destination, 8, 4, kSkinChannelPosition, true);
    ExpectNear(ReadBack(first.destination, one.expected.size()), one.expected, "first mesh");
    ExpectNear(ReadBack(second.destination, two.expected.size()), two.expected, "second mesh");
    const auto* method = static_cast<const TextureTFMethod*>(pose->method.get());
    // Two draws after one upload leave the index at 0, because it moves with uploads and not with
    // draws. The update below takes it to 1.
    EXPECT_EQ(method->GetCurrentIndex(), 0);
    Device().UpdateSkinPoseBuffer(pose, bones.data(), 6);
    EXPECT_EQ(method->GetCurrentIndex(), 1);
}

// Requests are drawn in GL program name order, not queue order, in one
// batch with rasterisation off; the bindings are undone afterwards.
TEST_F(GlesSkinning, TwoProgramsFlushInNameOrder)
{
    TransformFeedbackSkinPoseBuffer* pose = NewPose();
    const std::vector<Matrix4x4f> bones = MakeBones(4);
    Device().UpdateSkinPoseBuffer(pose, bones.data(), 4);
    const SkinMesh one = MakeMesh(5, 1, kSkinChannelPosition, bones);
    const SkinMesh two = MakeMesh(5, 2, kSkinChannelPosition, bones);
    const Uploaded first = Upload(one);
    const Uploaded second = Upload(two);
    // Programs made in this order: the 1-bone program has the lower name.
    Device().SkinOnGPU(first.source, first.influences, pose, first.destination, 5, 1, kSkinChannelPosition, false);
    Device().SkinOnGPU(second.source, second.influences, pose, second.destination, 5, 2, kSkinChannelPosition, true);
    // Here 0 is the uniform-array method and 8 the rounded count of the four bones.
    const uint32_t lower = GetSkinningProgram(SkinningProgramKey(kSkinChannelPosition, 1, 0, 8));
    const uint32_t higher = GetSkinningProgram(SkinningProgramKey(kSkinChannelPosition, 2, 0, 8));
    // The expected call list depends on this order of names, so the test stops here if it does not
    // hold.
    ASSERT_LT(lower, higher);

    // The programs exist by now, so the record that follows holds the batch without the calls that
    // build them.
    m_Gles.Record().Clear();
    // Queued with the higher name first, the reverse of the order in which the draws are expected.
    Device().SkinOnGPU(second.source, second.influences, pose, second.destination, 5, 2, kSkinChannelPosition, false);
    Device().SkinOnGPU(first.source, first.influences, pose, first.destination, 5, 1, kSkinChannelPosition, false);
    EXPECT_EQ(GetQueuedSkinRequestCount(), 2u);
    EXPECT_EQ(m_Gles.CountPrefix("glBeginTransformFeedback"), 0);
    // A request for zero vertices adds no draw but its flush flag still counts, so this runs the
    // two requests already queued.
    Device().SkinOnGPU(second.source, second.influences, pose, second.destination, 0, 2, kSkinChannelPosition, true);
    EXPECT_EQ(GetQueuedSkinRequestCount(), 0u);

    std::vector<std::string> calls;
    for (const std::string& call : m_Gles.Record().Calls())
    {
        // A search limited to position 0 is a prefix test. The bracket in the prefix keeps longer
        // names such as glEnableVertexAttribArray out of the list.
        if (call.rfind("glUseProgram", 0) == 0 || call.rfind("glEnable(", 0) == 0 || call.rfind("glDisable(", 0) == 0 ||
            call.rfind("glBeginTransformFeedback", 0) == 0)
            calls.push_back(call);
    }
    const std::string discard = std::to_string(GL_RASTERIZER_DISCARD);
    const std::vector<std::string> expected = {"glEnable(" + discard + ")",   "glUseProgram(" + std::to_string(lower) + ")",
                                               "glBeginTransformFeedback(0)", "glUseProgram(" + std::to_string(higher) + ")",
                                               "glBeginTransformFeedback(0)", "glDisable(" + discard + ")"};
    EXPECT_EQ(calls, expected) << m_Gles.AllCalls();
    // Binding buffer 0 once shows that the capture binding is undone after the batch and not after
    // each draw.
    EXPECT_EQ(m_Gles.CountPrefix("glBindBufferBase(" + std::to_string(GL_TRANSFORM_FEEDBACK_BUFFER) + ", 0, 0)"), 1);
    ExpectNear(ReadBack(first.destination, one.expected.size()), one.expected, "1 bone");
    ExpectNear(ReadBack(second.destination, two.expected.size()), two.expected, "2 bones");
}

// A program that does not build prints its message and drops the request;
// the flush flag still runs the queue.
TEST_F(GlesSkinning, FailedProgramDropsTheRequest)
{
    TransformFeedbackSkinPoseBuffer* pose = NewPose();
    const std::vector<Matrix4x4f> bones = MakeBones(2);
    Device().UpdateSkinPoseBuffer(pose, bones.data(), 2);
    const SkinMesh mesh = MakeMesh(4, 1, kSkinChannelPosition, bones);
    const Uploaded buffers = Upload(mesh);
    // This valid request waits in the queue, so the failing one after it can show that its flush
    // still runs. It also accounts for the one program counted below.
    Device().SkinOnGPU(buffers.source, buffers.influences, pose, buffers.destination, 4, 1, kSkinChannelPosition, false);
    LogCapture capture;
    // Three bones per vertex is no layout: the vertex text does not compile.
    Device().SkinOnGPU(buffers.source, buffers.influences, pose, buffers.destination, 4, 3, kSkinChannelPosition, true);
    EXPECT_TRUE(Contains(LogCapture::AllText(), "ERROR: Unable to compile Transform Feedback vertex shader!\n")) << LogCapture::AllText();
    // The failed build leaves no entry in the count of programs.
    EXPECT_EQ(GetSkinningProgramCount(), 1u);
    EXPECT_EQ(GetQueuedSkinRequestCount(), 0u);
    ExpectNear(ReadBack(buffers.destination, mesh.expected.size()), mesh.expected, "the request queued before");
}

// Deleting a queued pose buffer and releasing the context's objects leave no
// request naming what is gone.
TEST_F(GlesSkinning, QueueForgetsDeletedPosesAndReleasedPrograms)
{
    const std::vector<Matrix4x4f> bones = MakeBones(2);
    const SkinMesh mesh = MakeMesh(4, 1, kSkinChannelPosition, bones);
    const Uploaded buffers = Upload(mesh);
    // Made directly on the device and not through NewPose, because the test deletes it itself and
    // TearDown would delete it again.
    GpuSkinPoseBuffer* doomed = Device().CreateGPUSkinPoseBuffer();
    TransformFeedbackSkinPoseBuffer* kept = NewPose();
    for (GpuSkinPoseBuffer* pose : {doomed, static_cast<GpuSkinPoseBuffer*>(kept)})
    {
        Device().UpdateSkinPoseBuffer(pose, bones.data(), 2);
        // Nothing is flushed here, so both requests are still queued when the pose is deleted.
        Device().SkinOnGPU(buffers.source, buffers.influences, pose, buffers.destination, 4, 1, kSkinChannelPosition, false);
    }
    EXPECT_EQ(GetQueuedSkinRequestCount(), 2u);
    Device().DeleteGPUSkinPoseBuffer(doomed);
    // Just the deleted pose's request goes; the one for the kept pose stays until the release
    // below.
    EXPECT_EQ(GetQueuedSkinRequestCount(), 1u);

    // A context that was made again releases the context's objects.
    m_Gles.Shell().SetContextCheckForTests({true, true});
    {
        LogCapture quiet;
        ASSERT_TRUE(Device().HandleInvalidState());
    }
    EXPECT_EQ(Device().GetContextReleaseCount(), 1);
    EXPECT_EQ(GetQueuedSkinRequestCount(), 0u);
    EXPECT_EQ(GetSkinningProgramCount(), 0u);
    // The cache builds again on the next request.
    Device().SkinOnGPU(buffers.source, buffers.influences, kept, buffers.destination, 4, 1, kSkinChannelPosition, true);
    EXPECT_EQ(GetSkinningProgramCount(), 1u);
    // The kept pose is not updated again after the release, so its bones, like the mesh's buffers,
    // have to be usable as they were.
    ExpectNear(ReadBack(buffers.destination, mesh.expected.size()), mesh.expected, "after the release");
}
} // namespace
