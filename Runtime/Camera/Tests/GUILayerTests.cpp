// The GUI layer: drawing order, hit tests with their edges, and GUI texture
// quads and nine-slices with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// An element on its own game object covering a fixed screen rectangle; it
// records the order it was drawn in.
class TestGUIElement : public GUIElement
{
public:
    // The rectangle is copied, while the game object and the drawn list are held by reference and
    // must outlive the element. TearDown deletes the elements before the fixture and its list go.
    TestGUIElement(GameObject& gameObject, const Rectf& rect, std::vector<InstanceID>& drawn)
        : m_GameObject(gameObject), m_Rect(rect), m_Drawn(drawn)
    {
    }
    void RenderGUIElement(const Rectf&, ShaderPassContext&) override { m_Drawn.push_back(m_GameObject.GetInstanceID()); }
    Rectf GetScreenRect(const Rectf&) override { return m_Rect; }
    GameObject& GetElementGameObject() override { return m_GameObject; }
    // Gives the game object itself, so the identifier Hit reads from a found element equals the
    // one AddElement returned for it.
    Object& GetElementObject() override { return m_GameObject; }

private:
    GameObject& m_GameObject;
    Rectf m_Rect;
    std::vector<InstanceID>& m_Drawn;
};

// Owns the elements, keyed by their game object's instance identifier. AddElement fills it and
// TearDown deletes the elements and empties it, so no test sees those of another.
std::map<InstanceID, TestGUIElement*> s_TestGUIElements;

// The resolver the fixture gives the registry, which holds identifiers rather than pointers. An
// identifier no longer in the map gives null, which TearDown relies on once the elements are
// deleted.
GUIElement* FindTestGUIElement(InstanceID id)
{
    auto found = s_TestGUIElements.find(id);
    return found != s_TestGUIElements.end() ? found->second : nullptr;
}

// Texture queries of stand-in textures: a 16 x 16 texture by default.
class GUITexturePage : public FakeRenderTexturePage
{
public:
    // Together with the texel size of 1/16 this lets a plain game object pass for a texture in
    // DrawGUITextureMessages.
    int32_t TextureGetDataWidth(Object&) override { return 16; }
    int32_t TextureGetDataHeight(Object&) override { return 16; }
    Vector2f TextureGetTexelSize(Object&) override { return Vector2f(1.0f / 16.0f, 1.0f / 16.0f); }
};

class GUILayerTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        SetTextureServices(&m_GUITextures);
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Device = InitializeNullGfxDevice();
        CreateDefaultPassContext();
        GUIElementRegistry::SetResolver(&FindTestGUIElement);
    }
    // The order matters: removals are queued and the map is cleared before ApplyRegistry renders
    // once more, so that render can't resolve a deleted element. It still needs the resolver, the
    // layer and the device, so these go afterwards.
    void TearDown() override
    {
        for (auto& [id, element] : s_TestGUIElements)
        {
            GUIElementRegistry::Remove(id);
            delete element;
        }
        s_TestGUIElements.clear();
        ApplyRegistry();
        GUIElementRegistry::SetResolver(nullptr);
        CameraSceneTest::TearDown();
        DestroyDefaultPassContext();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    GUILayer& MakeLayer()
    {
        Camera& camera = MakeCamera("GUICamera");
        m_Camera = &camera;
        return *static_cast<GUILayer*>(AddComponentByName(camera.GetGameObject(), "GUILayer", nullptr));
    }
    // The depth goes into the transform's local z, which orders the elements. The element enters
    // the map before its identifier is registered, so the resolver can find it from then on.
    InstanceID AddElement(float z, const Rectf& rect, uint32_t layer = 0)
    {
        GameObject& gameObject = MakeGameObject("Element");
        gameObject.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        gameObject.SetLayer(layer);
        s_TestGUIElements[gameObject.GetInstanceID()] = new TestGUIElement(gameObject, rect, m_Drawn);
        GUIElementRegistry::Add(gameObject.GetInstanceID());
        return gameObject.GetInstanceID();
    }
    // Rendering applies the queued changes.
    void ApplyRegistry()
    {
        // Tests of the vertex builder and the messages make no layer and add no elements, so
        // TearDown has nothing to apply for them.
        if (m_Layer != nullptr)
        {
            ShaderPassContext context;
            // The full mask lets through both layers used here, 0 and 2. The call also draws, so
            // it appends to m_Drawn as a side effect.
            GUILayer::RenderGUILayer(*m_Layer, 0xFFFFFFFFu, context, Rectf{0.0f, 0.0f, 1024.0f, 768.0f});
        }
    }
    // Gives 0 when nothing is hit, which the expected values below use for a miss.
    InstanceID Hit(float x, float y)
    {
        GUIElement* element = GUILayer::HitTest(*m_Layer, Vector2f(x, y));
        return element != nullptr ? element->GetElementObject().GetInstanceID() : 0;
    }

    GUITexturePage m_GUITextures;
    NullGfxDevice* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
    std::vector<InstanceID> m_Drawn;
};

TEST_F(GUILayerTest, ElementsDrawLowestZFirstAndHitHighestZ)
{
    m_Layer = &MakeLayer();
    const InstanceID back = AddElement(1.0f, Rectf{0.0f, 0.0f, 200.0f, 200.0f});
    const InstanceID front = AddElement(5.0f, Rectf{50.0f, 50.0f, 100.0f, 100.0f});
    // In front of everything and as large as the screen, but on layer 2: it is drawn last, yet the
    // hits below pass through it to the elements behind.
    const InstanceID ignored = AddElement(9.0f, Rectf{0.0f, 0.0f, 1024.0f, 768.0f}, 2);
    const InstanceID twin = AddElement(1.0f, Rectf{0.0f, 0.0f, 200.0f, 200.0f});

    // Not applied before rendering: the hit test sees the set as it was.
    EXPECT_EQ(Hit(10.0f, 10.0f), 0);
    ApplyRegistry();
    // Equal z keeps the registry's ascending instance identifiers.
    const InstanceID lower = std::min(back, twin);
    const std::vector<InstanceID> order = {lower, std::max(back, twin), front, ignored};
    // One render both applied the four additions and drew them, so each identifier appears once.
    EXPECT_EQ(m_Drawn, order);

    struct Case
    {
        float x, y;
        InstanceID hit;
    };
    const Case cases[] = {
        {60.0f, 60.0f, front},  {10.0f, 10.0f, lower},  // equal z: the lower instance identifier
        {150.0f, 60.0f, lower}, {149.9f, 60.0f, front}, // the front's right edge excluded
        {500.0f, 500.0f, 0},                            // only the layer-2 element is there
        {1024.0f, 10.0f, 0},                            // viewport x 1.0
        {-1.0f, 10.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.x, c.y), c.hit) << c.x << ", " << c.y;

    // A culling mask without layer 0 draws only the layer-2 element.
    m_Drawn.clear();
    ShaderPassContext context;
    GUILayer::RenderGUILayer(*m_Layer, 1u << 2, context, Rectf{0.0f, 0.0f, 1024.0f, 768.0f});
    EXPECT_EQ(m_Drawn, std::vector<InstanceID>{ignored});
    // sRGB writes are back as they were.
    EXPECT_FALSE(m_Device->GetSRGBWrite());
}

TEST_F(GUILayerTest, QuadVerticesRoundToPixelEdges)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    GUIVertex v[16];
    struct Case
    {
        float x;
        float left;
    };
    // The expected edges fit floor(x + 0.5): -0.6 gives floor(-0.1) = -1, where cutting off the
    // fraction would give 0, and 10.49 gives floor(10.99) = 10.
    for (const Case& c : {Case{-0.6f, -1.0f}, Case{-0.4f, 0.0f}, Case{0.5f, 1.0f}, Case{10.49f, 10.0f}})
    {
        ASSERT_EQ(BuildGUITextureVertices(Rectf{c.x, 0.0f, 10.0f, 10.0f}, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, white, 1.0f,
                                          Vector2f(1.0f, 1.0f), Vector2f(1.0f, 1.0f), v),
                  4u);
        EXPECT_EQ(v[0].x, c.left) << c.x;
        EXPECT_EQ(v[2].x, c.left) << c.x;
    }
    // Zero borders take the four-vertex path whatever the border scale.
    EXPECT_EQ(BuildGUITextureVertices(Rectf{0.0f, 0.0f, 10.0f, 10.0f}, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, white, 3.0f,
                                      Vector2f(1.0f, 1.0f), Vector2f(1.0f, 1.0f), v),
              4u);
    // (left, bottom, u0, v0), (right, bottom, u1, v0), (left, top, u0, v1), (right, top, u1, v1).
    BuildGUITextureVertices(Rectf{2.0f, 3.0f, 10.0f, 20.0f}, Rectf{0.25f, 0.5f, 0.5f, 0.25f}, 0, 0, 0, 0, white, 1.0f, Vector2f(1.0f, 1.0f),
                            Vector2f(0.5f, 1.0f), v);
    EXPECT_EQ(v[1].x, 12.0f);
    // With y running down, the bottom edge is 3 + 20 = 23 and takes the lower v; the top edge
    // stays at 3.
    EXPECT_EQ(v[1].y, 23.0f);
    // The source rectangle's right edge times the u scale: (0.25 + 0.5) * 0.5 = 0.375. The v scale
    // is 1, so v runs from 0.5 to 0.5 + 0.25 = 0.75.
    EXPECT_EQ(v[1].u, 0.375f);
    EXPECT_EQ(v[1].v, 0.5f);
    EXPECT_EQ(v[2].y, 3.0f);
    EXPECT_EQ(v[2].v, 0.75f);
    EXPECT_EQ(v[3].color, white);
}

TEST_F(GUILayerTest, NineSliceGridAndIndices)
{
    // A 16 x 16 texture with 4-pixel borders drawn at 48 x 48.
    GUIVertex v[16];
    ASSERT_EQ(BuildGUITextureVertices(Rectf{0.0f, 0.0f, 48.0f, 48.0f}, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 4, 4, 4, 4, ColorRGBA32(), 1.0f,
                                      Vector2f(1.0f / 16.0f, 1.0f / 16.0f), Vector2f(1.0f, 1.0f), v),
              16u);
    // Borders keep their 4 pixels at both ends, so the inner lines lie at 4 and 48 - 4 = 44. In
    // the texture 4 texels are 4/16 = 0.25, giving 0.25 and 0.75.
    const float xs[4] = {0.0f, 4.0f, 44.0f, 48.0f};
    const float us[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    // Rows start at the bottom edge, where v is 0, so the same table us serves for v.
    const float ys[4] = {48.0f, 44.0f, 4.0f, 0.0f};
    for (int i = 0; i < 16; ++i)
    {
        // Vertices run row by row, four to a row: vertex 6 is column 2 of row 1, at x 44 and y 44.
        EXPECT_EQ(v[i].x, xs[i % 4]) << i;
        EXPECT_EQ(v[i].u, us[i % 4]) << i;
        EXPECT_EQ(v[i].y, ys[i / 4]) << i;
        EXPECT_EQ(v[i].v, us[i / 4]) << i;
    }
    // The border scale stretches only the coordinates.
    BuildGUITextureVertices(Rectf{0.0f, 0.0f, 48.0f, 48.0f}, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 4, 4, 4, 4, ColorRGBA32(), 2.0f,
                            Vector2f(1.0f / 16.0f, 1.0f / 16.0f), Vector2f(1.0f, 1.0f), v);
    EXPECT_EQ(v[1].x, 4.0f);
    // 4 texels * 2 / 16 = 0.5, while the vertex above stays 4 pixels from the edge.
    EXPECT_EQ(v[1].u, 0.5f);

    const uint16_t* indices = GetGUINineSliceIndices();
    const uint16_t first[6] = {0, 4, 1, 1, 4, 5};
    // Nine cells of six indices make 54, so the last cell starts at 48. Its first corner is row 2,
    // column 2, vertex 10, and the other indices are the first cell's plus 10.
    const uint16_t last[6] = {10, 14, 11, 11, 14, 15};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(indices[i], first[i]);
        EXPECT_EQ(indices[48 + i], last[i]);
    }
}

TEST_F(GUILayerTest, DrawGUITextureMessages)
{
    LogCapture capture;
    DrawGUITextureDefaultSourceRect(Rectf{0.0f, 0.0f, 16.0f, 16.0f}, nullptr, ColorRGBA32(), nullptr, -1);
    EXPECT_EQ(LogCapture::Count("DrawGUITexture: texture is null"), 1) << LogCapture::AllText();
    ASSERT_NE(GetDefaultGUIMaterial(), nullptr);
    EXPECT_EQ(GetDefaultGUIMaterial()->GetHideFlags(), 61u);

    GameObject& texture = MakeGameObject("Texture");
    Material* material = Material::CreateMaterial(nullptr, 0);
    m_Made.push_back(material->GetInstanceID());
    const int32_t passes = material->GetPassCount();
    // Taken just before the rejected call, so the comparison at the end covers that call alone.
    const int64_t draws = m_Device->GetCallCount(GfxDeviceCall::DrawBuffers);
    // Passes count from 0, so the pass count itself is the first index out of range.
    DrawGUITextureWithBorders(Rectf{0.0f, 0.0f, 16.0f, 16.0f}, &texture, 4, 4, 4, 4, ColorRGBA32(), material, passes);
    const std::string expected = "Invalid pass number (" + std::to_string(passes) +
                                 ") for Graphics.DrawTexture. Material=" + material->GetName() + ", npasses=" + std::to_string(passes);
    EXPECT_EQ(LogCapture::Count(expected), 1) << LogCapture::AllText();
    EXPECT_EQ(m_Device->GetCallCount(GfxDeviceCall::DrawBuffers), draws);
}
} // namespace
