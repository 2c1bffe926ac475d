/*
 * Writes cameras to a memory stream and reads them back, either directly or through a type tree
 * that describes the stored fields. The cameras are created loose, without a game object, so the
 * transfers skip the reference to one, and each test destroys what it made. Later tests check what
 * reading and the consistency check do to values the setters did not supply.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Comparing these bytes compares all the stored fields at once, including those that a test
// doesn't name.
std::string CameraBytes(Camera& camera)
{
    MemoryStream stream;
    stream.Write(camera, kTransferSkipGameObjectReference);
    return stream.Bytes();
}

// The caller owns the result and has to pass it to DestroySingleObject; no scene or game object
// does it.
Camera& MakeLooseCamera()
{
    return *static_cast<Camera*>(
        CreateObjectFromClassRecord(&Camera::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

TEST(CameraStoredForm, WrittenAndReadBackPlainAndThroughTypeTrees)
{
    Camera& original = MakeLooseCamera();
    original.SetClearFlags(2);
    original.SetNear(0.5f);
    original.SetFar(70.0f);
    original.SetFov(30.0f);
    original.SetOrthographic(true);
    original.SetDepth(4.0f);
    original.SetTargetDisplay(2);
    MemoryStream stream;
    stream.Write(original, kTransferSkipGameObjectReference);

    Camera& plain = MakeLooseCamera();
    // The read returns how many bytes it used. Fewer than the whole stream would mean that reading
    // and writing disagree about the fields.
    EXPECT_EQ(stream.Read(plain, kTransferSkipGameObjectReference), stream.Bytes().size());
    EXPECT_EQ(CameraBytes(plain), stream.Bytes());

    TypeTree tree;
    // The tree has to be generated with the same flag as the write; otherwise it would describe a
    // game object reference that the bytes don't hold.
    FindObjectTransferFunctions(Camera::kClassID)->generateTypeTree(original, tree, kTransferSkipGameObjectReference);
    Camera& converted = MakeLooseCamera();
    stream.ConvertingRead(converted, tree, kTransferSkipGameObjectReference);
    EXPECT_EQ(CameraBytes(converted), stream.Bytes());
    EXPECT_TRUE(converted.GetOrthographic());
    EXPECT_EQ(converted.GetTargetDisplay(), 2);
    for (Camera* camera : {&original, &plain, &converted})
        DestroySingleObject(camera);
}

TEST(CameraStoredForm, TheOldFieldNameIsReadAsOrthographic)
{
    CameraWithOldFieldName old;
    TypeTree tree;
    BuildObjectTypeTree(old, "Camera", tree);
    MemoryStream stream;
    stream.Write(old);
    Camera& camera = MakeLooseCamera();
    stream.ConvertingRead(camera, tree, kTransferSkipGameObjectReference);
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetClearFlags(), 3u);
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 2.5f);
    DestroySingleObject(&camera);
}

// Reading the stored form sets the normalized rect without its setter; the
// pixel rect the camera kept must not outlive it.
TEST(CameraStoredForm, AReadNormalizedRectReachesThePixelRect)
{
    Camera& source = MakeLooseCamera();
    source.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    MemoryStream stream;
    stream.Write(source, kTransferSkipGameObjectReference);
    Camera& camera = MakeLooseCamera();
    // This call makes the camera keep a rect for the full 1024 x 768. Without it there would be no
    // outdated rect for the last check to catch.
    EXPECT_EQ(camera.GetPixelRect(), Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    stream.Read(camera, kTransferSkipGameObjectReference);
    EXPECT_EQ(camera.GetPixelRect(), Rectf(512.0f, 384.0f, 512.0f, 384.0f));
    for (Camera* c : {&source, &camera})
        DestroySingleObject(c);
}

TEST(CameraStoredForm, CheckConsistencyClampsPathAndPlanes)
{
    struct Case
    {
        bool orthographic;
        float nearPlane;
        float farPlane;
        float expectedNear;
        float expectedFar;
    };
    // Perspective lifts near to at least 0.01, while orthographic lets it stay negative. Far is
    // then kept at least 0.01 beyond near: -6 becomes -5 + 0.01 = -4.99, and 0.2 becomes 0.3 +
    // 0.01 = 0.31.
    const Case cases[] = {
        {true, -5.0f, -6.0f, -5.0f, -4.99f},
        {false, -5.0f, 100.0f, 0.01f, 100.0f},
        {false, 0.3f, 0.2f, 0.3f, 0.31f},
        {true, 1.0f, 1000.0f, 1.0f, 1000.0f},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeLooseCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar);
        EXPECT_GE(camera.GetRenderingPath(), -1);
        DestroySingleObject(&camera);
    }
}
} // namespace
