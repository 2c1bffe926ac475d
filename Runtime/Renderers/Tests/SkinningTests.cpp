// The skinning step over test-only skinned records: the CPU deformation against
// a scalar reference, the external-output mode, the GPU path's device calls,
// and the refusals with the objects they name.
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Renderers/SkinnedMeshes.h"
#include "Runtime/Renderers/Tests/SkinningTestMesh.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const ::testing::Environment* const s_SkinningEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

struct LoggedError
{
    std::string message;
    int32_t instanceID;
};
// Held while the hook appends to s_Logged and while Entries copies it.
std::mutex s_LoggedMutex;
std::vector<LoggedError> s_Logged;

// Installed as the stack trace provider, which is how the tests see an error's text together with
// the instance id it was logged with. The other reference parameters are left unwritten, so no
// trace is supplied.
void RecordLoggedError(const EngineString& message, EngineString&, EngineString&, int32_t, EngineString&, int32_t&, uint32_t,
                       int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(s_LoggedMutex);
    s_Logged.push_back({message.c_str(), instanceID});
}

// The messages logged while it lives with the object each names.
class ErrorLog
{
public:
    // The list is emptied before the hook goes in, so it holds only what is logged from here on.
    // s_Logged is shared by all instances, so two of these must not overlap: the second would wipe
    // the first one's entries.
    ErrorLog()
    {
        s_Logged.clear();
        SetStackTraceLogType(kLogTypeError, kStackTraceScriptOnly);
        SetStackTraceProvider(&RecordLoggedError);
    }
    ~ErrorLog()
    {
        // The hook is removed first. Error traces are then left at kStackTraceNone, whatever they
        // were set to before.
        SetStackTraceProvider(nullptr);
        SetStackTraceLogType(kLogTypeError, kStackTraceNone);
    }
    // Returns a copy taken under the lock, so a caller's checks work on a fixed list.
    std::vector<LoggedError> Entries() const
    {
        std::lock_guard<std::mutex> lock(s_LoggedMutex);
        return s_Logged;
    }

private:
    // As a member it is built before the constructor's body runs and destroyed after the
    // destructor's, so it spans the whole time the hook is installed.
    LogCapture m_Capture;
};

// The external target of the external-output mode: a copy of what it was handed.
class RecordingTarget : public SkinnedMeshExternalTarget
{
public:
    void ReceiveSkinnedVertices(const uint8_t* vertices, uint32_t vertexCount, uint32_t stride, int32_t normalOffset,
                                int32_t tangentOffset) override
    {
        // Copied so that checks made after the frame step do not depend on how long the caller's
        // buffer lives. The count is widened before the multiplication, so the size is not
        // computed in 32 bits.
        bytes.assign(vertices, vertices + static_cast<size_t>(vertexCount) * stride);
        this->stride = stride;
        normal = normalOffset;
        tangent = tangentOffset;
    }
    std::vector<uint8_t> bytes;
    uint32_t stride = 0;
    // -2 is neither a real offset nor the -1 reported for a missing channel, so a target that was
    // never called can be told apart.
    int32_t normal = -2;
    int32_t tangent = -2;
};

constexpr uint32_t kVertexCount = SkinningTestMesh::kVertexCount;

// Holds one mesh, two bones and one renderer record that refers to them by instance id. The
// constructor leaves the mesh empty and the record unregistered; each test picks the shape, the
// output mode and whether to register.
class SkinningTest : public ::testing::Test
{
protected:
    SkinningTest()
    {
        m_Mesh = NewTestObject<Mesh>();
        for (int i = 0; i < 2; ++i)
        {
            GameObject* bone = CreateGameObjectWithName(i == 0 ? "bone0" : "bone1");
            m_Bones.push_back(bone);
        }
        m_Bones[0]->GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
        m_Bones[1]->GetTransform().SetPositionAndRotation({0.0f, 2.0f, -1.0f}, EulerToQuaternion({0.3f, 0.7f, -0.2f}));
        // An arbitrary id, by which the refusal test recognises this record in the logged errors.
        m_Renderer.instanceID = 4321;
        m_Renderer.mesh = m_Mesh->GetInstanceID();
        for (GameObject* bone : m_Bones)
            m_Renderer.bones.push_back(bone->GetTransform().GetInstanceID());
    }
    // The order matters. The record leaves the registry first, so no later frame step can reach
    // it; then a job still running is waited for, as it may be writing the output; only then is
    // the output released and are the bones and mesh destroyed. Some tests never register the
    // record, so unregistering must accept that.
    ~SkinningTest() override
    {
        UnregisterSkinnedMeshRenderer(m_Renderer);
        // 0 means that no job is outstanding.
        if (m_Renderer.lastGeometryJob != 0)
            m_Device.Device().SyncGeometryJob(m_Renderer.lastGeometryJob);
        if (m_Renderer.output != nullptr)
            m_Renderer.output->Release();
        for (GameObject* bone : m_Bones)
            DestroyObjectHighLevel(bone, false);
        DestroySingleObject(m_Mesh);
    }

    // Must run before Reference or ExpectSkinned, which index these copies by vertex. The copies
    // come from the shape and not from the mesh, so the reference does not depend on how the mesh
    // stores its data.
    void BuildMesh(bool withBindPoses, int32_t lastBoneIndex = 1)
    {
        m_Shape.Build(*m_Mesh, withBindPoses, lastBoneIndex);
        m_Bind = m_Shape.bindPoses;
        m_Positions = m_Shape.positions;
        m_Normals = m_Shape.normals;
        m_Weights = m_Shape.weights;
    }

    // Per vertex the weighted sum of root x bone x bind applied in doubles.
    void Reference(std::vector<Vector3f>& positions, std::vector<Vector3f>& normals) const
    {
        for (uint32_t v = 0; v < kVertexCount; ++v)
        {
            double p[3] = {};
            double n[3] = {};
            for (int k = 0; k < 2; ++k)
            {
                const int32_t bone = m_Weights[v].boneIndex[k];
                const double w = m_Weights[v].weight[k];
                const Matrix4x4f world = m_Bones[static_cast<size_t>(bone)]->GetTransform().GetLocalToWorldMatrix();
                Matrix4x4f bind;
                // Without bind poses the identity stands in, and the product below is the bone's
                // world matrix alone.
                bind.SetIdentity();
                if (!m_Bind.empty())
                    bind = m_Bind[static_cast<size_t>(bone)];
                // world * bind applies the bind pose first, then the bone. For bone 0 the bind
                // pose's shift of -1 in x cancels the bone's +1, so vertex 0, wholly on that bone,
                // stays at the origin.
                double m[4][4] = {};
                for (int r = 0; r < 4; ++r)
                {
                    for (int c = 0; c < 4; ++c)
                    {
                        for (int i = 0; i < 4; ++i)
                            m[r][c] += static_cast<double>(world.Get(r, i)) * bind.Get(i, c);
                    }
                }
                const float in[3] = {m_Positions[v].x, m_Positions[v].y, m_Positions[v].z};
                const float nin[3] = {m_Normals[v].x, m_Normals[v].y, m_Normals[v].z};
                for (int r = 0; r < 3; ++r)
                {
                    // A position takes the translation column m[r][3]; a normal is a direction and
                    // does not. The blended normal is not brought back to unit length, so the
                    // skinning under test must not do so either. Using the same matrix for normals
                    // is exact here because bones and bind poses have unit scale.
                    p[r] += w * (m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3]);
                    n[r] += w * (m[r][0] * nin[0] + m[r][1] * nin[1] + m[r][2] * nin[2]);
                }
            }
            positions.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
            normals.push_back({static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])});
        }
    }

    // `bytes` must hold kVertexCount vertices of `stride` bytes, each with its position at offset
    // 0 and its normal at normalOffset. Other channels are not looked at.
    void ExpectSkinned(const uint8_t* bytes, uint32_t stride, int32_t normalOffset) const
    {
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals;
        Reference(positions, normals);
        for (uint32_t v = 0; v < kVertexCount; ++v)
        {
            float out[6];
            std::memcpy(out, bytes + v * stride, 12);
            std::memcpy(out + 3, bytes + v * stride + normalOffset, 12);
            const float expected[6] = {positions[v].x, positions[v].y, positions[v].z, normals[v].x, normals[v].y, normals[v].z};
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(out[i], expected[i], 1e-5f) << "vertex " << v << " component " << i;
        }
    }

    // Declared first, so the device is built before the other members and outlives them; the
    // destructor's body still needs it to wait for a job.
    ScopedGeometryTestDevice m_Device;
    SkinningTestMesh m_Shape;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Bones;
    std::vector<Matrix4x4f> m_Bind;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Normals;
    std::vector<BoneInfluence> m_Weights;
    SkinnedMeshRenderer m_Renderer;
};

TEST_F(SkinningTest, TheFrameStepDeformsATwoBoneMeshIntoTheOutputBufferAsTheScalarReference)
{
    BuildMesh(true);
    RegisterSkinnedMeshRenderer(m_Renderer);
    dynamic_array<SkinnedMeshRenderer*> handled;
    // `true` selects device mode; the list receives the renderers the step took on.
    UpdateSkinnedMeshes(true, &handled);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], &m_Renderer);
    ASSERT_NE(m_Renderer.output, nullptr);
    ASSERT_NE(m_Renderer.lastGeometryJob, 0u);
    // The job writes the output buffer, so it must finish before the read below. Zeroing the
    // handle afterwards keeps the fixture's destructor from waiting on it a second time.
    m_Device.Device().SyncGeometryJob(m_Renderer.lastGeometryJob);
    m_Renderer.lastGeometryJob = 0;
    const VertexData& vertices = m_Mesh->GetVertexData();
    // The output is read with the mesh's own layout: the stride of stream 0 and the offset of
    // channel 1, the normals.
    const uint32_t stride = vertices.GetStream(0).stride;
    const std::vector<uint8_t> bytes = m_Device.Device().Read<uint8_t>(m_Renderer.output->GetBuffer(), 0, stride * kVertexCount);
    ExpectSkinned(bytes.data(), stride, vertices.GetChannel(1).offset);
}

TEST_F(SkinningTest, TheExternalOutputModeHandsTheSkinnedVerticesToTheTarget)
{
    BuildMesh(true);
    RecordingTarget target;
    // The target is a local of the test body, so the record must not be skinned again after the
    // body ends; the fixture's destructor only unregisters it.
    m_Renderer.externalTarget = &target;
    RegisterSkinnedMeshRenderer(m_Renderer);
    // Device mode leaves renderers with an external target alone.
    dynamic_array<SkinnedMeshRenderer*> handled;
    UpdateSkinnedMeshes(true, &handled);
    EXPECT_TRUE(handled.empty());
    // There is no job to wait for here: the target has its vertices by the time the call returns.
    UpdateSkinnedMeshes(false, nullptr);
    const VertexData& vertices = m_Mesh->GetVertexData();
    ASSERT_EQ(target.bytes.size(), static_cast<size_t>(vertices.GetStream(0).stride) * kVertexCount);
    EXPECT_EQ(target.normal, vertices.GetChannel(1).offset);
    // The test mesh has no tangents, which is reported as -1.
    EXPECT_EQ(target.tangent, -1);
    ExpectSkinned(target.bytes.data(), target.stride, target.normal);
}

// Checks which device calls are made, not the resulting vertices. The capability flag and the
// player setting are both switched on for the one frame step and put back before the counts are
// checked.
TEST_F(SkinningTest, GPUSkinningUploadsThePoseAndSkinsOnTheDevice)
{
    BuildMesh(true);
    PlayerSettings* settings = NewTestObject<PlayerSettings>();
    SetGameManagerInTable(PlayerSettings::kManagerTableIndex, settings);
    settings->gpuSkinning = true;
    GetGraphicsCaps()->hasGPUSkinning = true;
    m_Renderer.poseBuffer = m_Device.Device().CreateGPUSkinPoseBuffer();
    RegisterSkinnedMeshRenderer(m_Renderer);
    ASSERT_NE(m_Renderer.poseBuffer, nullptr);
    // Taken just before the step, so that only its own calls count, whatever the setup did.
    const int64_t poses = m_Device.Device().GetCallCount(GfxDeviceCall::UpdateSkinPoseBuffer);
    const int64_t skins = m_Device.Device().GetCallCount(GfxDeviceCall::SkinOnGPU);
    UpdateSkinnedMeshes(true, nullptr);
    GetGraphicsCaps()->hasGPUSkinning = false;
    SetGameManagerInTable(PlayerSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(settings);
    EXPECT_EQ(m_Renderer.lastGeometryJob, 0u) << "no CPU job for a GPU-skinned renderer";
    EXPECT_EQ(m_Device.Device().GetCallCount(GfxDeviceCall::UpdateSkinPoseBuffer), poses + 1);
    EXPECT_EQ(m_Device.Device().GetCallCount(GfxDeviceCall::SkinOnGPU), skins + 1);
    // The fixture's destructor releases the output but not the pose buffer, so the test that
    // created it deletes it.
    m_Device.Device().DeleteGPUSkinPoseBuffer(m_Renderer.poseBuffer);
}

TEST_F(SkinningTest, RefusalsNameTheirObjectAndDeformNothing)
{
    struct Case
    {
        const char* name;
        bool bindPoses;
        int32_t lastBoneIndex;
        size_t boneHashes;
        const char* message;
        bool namesMesh;
    };
    // With two bones the valid indices are 0 and 1, so 2 is the first one past the end and -1 the
    // first one below.
    const Case cases[] = {
        {"index past the bind poses", true, 2, 2, "Bone influences do not match bones.", false},
        {"negative index", true, -1, 2, "Bone influences do not match bones.", false},
        // Without bind poses the renderer's two bones bound the indices.
        {"no bind poses, index past the bones", false, 2, 0, "Bone influences do not match bones.", false},
    };
    for (const Case& c : cases)
    {
        BuildMesh(c.bindPoses, c.lastBoneIndex);
        // A new log for each case, made after the mesh is built, so the count below covers
        // PrepareSkin alone.
        ErrorLog log;
        EXPECT_EQ(PrepareSkin(m_Renderer, 0), nullptr) << c.name;
        const std::vector<LoggedError> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].message, c.message) << c.name;
        EXPECT_EQ(entries[0].instanceID, c.namesMesh ? m_Mesh->GetInstanceID() : m_Renderer.instanceID) << c.name;
    }
}

TEST_F(SkinningTest, BindPoseLessSkinWithinTheBonesDeforms)
{
    // Vertex 0 is wholly on bone 0, so here it lands on the bone at (1, 0, 0), whereas with the
    // bind pose it would stay at the origin.
    BuildMesh(false);
    RecordingTarget target;
    m_Renderer.externalTarget = &target;
    RegisterSkinnedMeshRenderer(m_Renderer);
    UpdateSkinnedMeshes(false, nullptr);
    ExpectSkinned(target.bytes.data(), target.stride, target.normal);
}

TEST_F(SkinningTest, BonesThatDoNotMatchTheBindPoseLeaveTheBindingEmpty)
{
    BuildMesh(true);
    // One name hash against two bind poses makes the mismatch; the hash's value does not matter.
    const uint32_t hashes[1] = {7};
    m_Mesh->SetBoneNameHashes(hashes, 1);
    ErrorLog log;
    BindSkeletonToAnimator(m_Renderer);
    const std::vector<LoggedError> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Bones do not match bindpose.");
    // This error names the mesh, unlike PrepareSkin's bone influence errors, which name the
    // renderer.
    EXPECT_EQ(entries[0].instanceID, m_Mesh->GetInstanceID());
    EXPECT_FALSE(m_Renderer.boundToAnimator);
    EXPECT_TRUE(m_Renderer.skeletonIndices.empty());
}

// The fixture's record is not registered here, and each earlier test's destructor took its own
// record out, so the step finds nothing to do and must create no vertex buffer.
TEST_F(SkinningTest, AnEmptyRegistryReturnsAfterCounting)
{
    const int64_t buffers = m_Device.Device().GetCallCount(GfxDeviceCall::CreateVertexBuffer);
    dynamic_array<SkinnedMeshRenderer*> handled;
    UpdateSkinnedMeshes(true, &handled);
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(m_Device.Device().GetCallCount(GfxDeviceCall::CreateVertexBuffer), buffers);
}

// Without skin the blend shapes alone deform; weights at or below 0.0001 and
// weights past those in use leave a plain copy.
TEST_F(SkinningTest, BlendShapesWithoutBonesAreAppliedOrCopied)
{
    struct Case
    {
        const char* name;
        std::vector<float> weights;
        uint32_t inUse;
        // The y of vertex 1, the one vertex the blend shape moves.
        float expectedY;
    };
    // The frame's full weight is 100, so a weight of 50 adds half of the delta's 1.0 to y: 0.5
    // becomes 1.0. A weight of 0.00005, if applied, would add 0.0000005, about eight float steps
    // at 0.5 and thus more than the four EXPECT_FLOAT_EQ allows, so the threshold really is
    // tested.
    const Case cases[] = {
        {"half the full weight", {50.0f}, 1, 0.5f + 0.5f},
        {"below the threshold", {0.00005f}, 1, 0.5f},
        {"not in use", {50.0f}, 0, 0.5f},
    };
    const std::vector<Vector3f> positions = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {-0.5f, 1.0f, 2.0f}};
    m_Mesh->SetVertices(positions.data(), positions.size());
    const uint32_t triangle[3] = {0, 1, 2};
    m_Mesh->SetTriangles(triangle, 3, 0, 0, true);
    // The last field is the vertex the delta belongs to: vertex 1 rises by 1 in y, and its normal
    // and tangent deltas are zero.
    const BlendShapeVertex delta = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1};
    m_Mesh->SetBlendShapes(&delta, 1, 1);
    dynamic_array<MeshBlendShape> shapes;
    shapes.push_back({0, 1, false, false});
    std::vector<MeshBlendShapeChannel> channels(1);
    channels[0].name = "raise";
    channels[0].frameIndex = 0;
    channels[0].frameCount = 1;
    dynamic_array<float> fullWeights;
    fullWeights.push_back(100.0f);
    m_Mesh->SetBlendShapeData(shapes, channels, fullWeights);
    // With no bones and no bone weights on the mesh, the blend shape is the only deformation left.
    m_Renderer.bones.clear();
    RecordingTarget target;
    m_Renderer.externalTarget = &target;
    RegisterSkinnedMeshRenderer(m_Renderer);
    for (const Case& c : cases)
    {
        m_Renderer.blendShapeWeights.assign(c.weights.begin(), c.weights.end());
        m_Renderer.blendShapeWeightsInUse = c.inUse;
        // Emptied so that a case in which the target is not called fails the size check instead of
        // passing on the previous case's bytes.
        target.bytes.clear();
        UpdateSkinnedMeshes(false, nullptr);
        ASSERT_EQ(target.bytes.size(), static_cast<size_t>(target.stride) * positions.size()) << c.name;
        for (size_t v = 0; v < positions.size(); ++v)
        {
            Vector3f out;
            std::memcpy(&out, target.bytes.data() + v * target.stride, 12);
            EXPECT_FLOAT_EQ(out.x, positions[v].x) << c.name;
            EXPECT_FLOAT_EQ(out.y, v == 1 ? c.expectedY : positions[v].y) << c.name << " vertex " << v;
            EXPECT_FLOAT_EQ(out.z, positions[v].z) << c.name;
        }
    }
}

// The mesh provider's frame step is the skinning step in device mode.
TEST_F(SkinningTest, TheProvidersFrameStepSkinsTheRegistry)
{
    BuildMesh(true);
    RegisterSkinnedMeshRenderer(m_Renderer);
    // Only the start of the work is checked. The job and the output buffer are left to the
    // fixture's destructor, which waits for the one and releases the other.
    GetRendererPage().UpdateMeshes();
    EXPECT_NE(m_Renderer.lastGeometryJob, 0u);
    EXPECT_NE(m_Renderer.output, nullptr);
}

TEST_F(SkinningTest, GetMeshResolvesTheReferenceOrGivesNull)
{
    EXPECT_EQ(SkinnedMeshRenderer::GetMesh(m_Renderer), m_Mesh);
    SkinnedMeshRenderer none;
    EXPECT_EQ(SkinnedMeshRenderer::GetMesh(none), nullptr);
    // This id resolves to a live object that is not a Mesh, so the lookup must check the type as
    // well as the id.
    none.mesh = m_Bones[0]->GetInstanceID();
    EXPECT_EQ(SkinnedMeshRenderer::GetMesh(none), nullptr);
    EXPECT_EQ(PrepareSkin(none, 0), nullptr);
}
} // namespace
