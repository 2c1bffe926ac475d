#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Transform/Transform.h"

// Bit for bit: the matrix type has no comparison of its own.
inline bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

#define EXPECT_MATRIX_EQ(actual, expected) EXPECT_TRUE(SameMatrix((actual), (expected)))

// Render textures as the render-texture page will answer them: any object
// stands for one, with the size and surfaces the test gives it; releases are
// counted.
class FakeRenderTexturePage : public TextureServices
{
public:
    struct Texture
    {
        int32_t width = 0;
        int32_t height = 0;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
    };
    std::map<const Object*, Texture> textures;
    std::vector<const Object*> released;

    int32_t RenderTextureGetWidth(Object& texture) override { return textures[&texture].width; }
    int32_t RenderTextureGetHeight(Object& texture) override { return textures[&texture].height; }
    RenderSurfaceBase* RenderTextureGetColorSurface(Object& texture) override { return textures[&texture].color; }
    RenderSurfaceBase* RenderTextureGetDepthSurface(Object& texture) override { return textures[&texture].depth; }
    void RenderTextureRelease(Object& texture) override { released.push_back(&texture); }
};

// Game objects made by the test and destroyed with the fixture, the fake
// render-texture page installed meanwhile.
class CameraSceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    // An enabled camera on a new game object at the position.
    Camera& MakeCamera(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    // An object registered as a render texture of the size.
    Object& MakeRenderTexture(int32_t width, int32_t height, RenderSurfaceBase* color = nullptr, RenderSurfaceBase* depth = nullptr);
    void Destroy(Object& object);
    RenderManager& Manager() { return GetRenderManager(); }
    // The instance identifiers of a list's cameras, in order.
    static std::vector<InstanceID> IDs(const RenderManager::CameraList& list) { return std::vector<InstanceID>(list.begin(), list.end()); }

    FakeRenderTexturePage m_Textures;
    std::vector<InstanceID> m_Made;
};
