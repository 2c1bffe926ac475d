// The skinning step's GPU path on the OpenGL ES device over Mesa, with GPU
// skinning's capability set by the test (the capability rules leave it off):
// transform-feedback skinning of a test-only skinned record read back against
// the same record skinned on the CPU.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesBufferReadBack.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Renderers/SkinnedMeshes.h"
#include "Runtime/Renderers/Tests/SkinningTestMesh.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const ::testing::Environment* const s_SkinningGlesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// Two records share one mesh and the same two bones. `gpu` is skinned through UpdateSkinnedMeshes,
// `cpu` by calling PrepareSkin and the job function directly, and the results are compared float
// by float. `cpu` is never registered, so the frame step does not touch it.
TEST(SkinningGles, TransformFeedbackSkinningEqualsTheCPUPath)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    ASSERT_TRUE(gles.Start(kGLLevelES3, 16)) << gles.Shell().GetLastError();
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
    // Checked first so that setting the flag to false at the end puts back the state found here.
    ASSERT_FALSE(GetGraphicsCaps()->hasGPUSkinning);
    GetGraphicsCaps()->hasGPUSkinning = true;
    PlayerSettings* settings = NewTestObject<PlayerSettings>();
    SetGameManagerInTable(PlayerSettings::kManagerTableIndex, settings);
    settings->gpuSkinning = true;

    Mesh* mesh = NewTestObject<Mesh>();
    SkinningTestMesh shape;
    shape.Build(*mesh, true);
    GameObject* bones[2] = {CreateGameObjectWithName("bone0"), CreateGameObjectWithName("bone1")};
    bones[0]->GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    // Bone 1 turns as well as moves, so a path that lost the rotation or swapped the bones would
    // show in the normals too.
    bones[1]->GetTransform().SetPositionAndRotation({0.0f, 2.0f, -1.0f}, EulerToQuaternion({0.3f, 0.7f, -0.2f}));

    SkinnedMeshRenderer gpu;
    SkinnedMeshRenderer cpu;
    for (SkinnedMeshRenderer* renderer : {&gpu, &cpu})
    {
        renderer->mesh = mesh->GetInstanceID();
        for (GameObject* bone : bones)
            renderer->bones.push_back(bone->GetTransform().GetInstanceID());
    }
    // The test owns the pose buffer: it creates it before the frame step and deletes it at the
    // end.
    gpu.poseBuffer = gles.Device().CreateGPUSkinPoseBuffer();
    ASSERT_NE(gpu.poseBuffer, nullptr);
    RegisterSkinnedMeshRenderer(gpu);
    UpdateSkinnedMeshes(true, nullptr);
    // Done before the next ASSERT, which leaves the test on failure, because the registered record
    // is a local.
    UnregisterSkinnedMeshRenderer(gpu);
    EXPECT_EQ(gpu.lastGeometryJob, 0u) << "skinned on the device, not by a job";
    ASSERT_NE(gpu.output, nullptr);

    SkinMeshJobInfo* info = PrepareSkin(cpu, kPrepareSkinKeepOutput | kPrepareSkinCPUOutput);
    ASSERT_NE(info, nullptr);
    ASSERT_FALSE(info->gpu);
    // The layout is copied out because `info` is freed before the comparison.
    const uint32_t stride = info->skin.destinationStride;
    const int32_t normalOffset = info->skin.normalOffset;
    // A direct call, so cpu.cpuOutput is complete on return and no job has to be waited for.
    DeformSkinnedMeshJob(info);
    FreeSkinMeshJobInfo(info);

    // Position and normal, packed in the transform-feedback output.
    const std::vector<float> device = ReadBackGlesBufferFloats(gpu.output->GetBuffer(), SkinningTestMesh::kVertexCount * 6);
    // The two outputs differ in layout. Vertex 2's normal is floats 15 to 17 of the packed device
    // output, but starts at byte 2 * stride + normalOffset of the CPU output.
    for (uint32_t v = 0; v < SkinningTestMesh::kVertexCount; ++v)
    {
        float expected[6];
        std::memcpy(expected, cpu.cpuOutput.data() + v * stride, 12);
        std::memcpy(expected + 3, cpu.cpuOutput.data() + v * stride + normalOffset, 12);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(device[v * 6 + i], expected[i], 1e-5f) << "vertex " << v << " component " << i;
    }

    gles.Device().DeleteGPUSkinPoseBuffer(gpu.poseBuffer);
    gpu.output->Release();
    for (GameObject* bone : bones)
        DestroyObjectHighLevel(bone, false);
    DestroySingleObject(mesh);
    // The table entry is cleared before the object is destroyed, so the table never points at a
    // dead manager.
    SetGameManagerInTable(PlayerSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(settings);
    GetGraphicsCaps()->hasGPUSkinning = false;
    DestroyVertexFormatCache();
}
} // namespace
