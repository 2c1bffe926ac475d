// The 3D text component among the real engine classes: its defaults, when it
// rebuilds, where anchors put the block, and what it hands to the mesh
// renderer (recorded by a fake over the renderers' page) when active,
// inactive and when a renderer joins later.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using TextRendering::Font;
using TextRenderingPrivate::TextMesh;

// Initialised at namespace scope, so the environment is set up for the whole program and not once
// for each test.
const ::testing::Environment* const s_TextMeshEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// The renderers' page, noting what the text hands to a renderer.
class RecordingMeshServices : public RendererPage
{
public:
    // Notes the call first, then forwards it to the real page, so a test can check both the
    // request and what the renderer holds afterwards.
    void MeshRendererSetSharedMesh(Object& renderer, InstanceID mesh) override
    {
        meshes.push_back({&renderer, mesh});
        RendererPage::MeshRendererSetSharedMesh(renderer, mesh);
    }
    // Keeps the slot index and the material but not the renderer, so a test that reads the list
    // should have only one renderer in play.
    void RendererSetMaterial(Object& renderer, int32_t index, InstanceID material) override
    {
        materials.push_back({index, material});
        RendererPage::RendererSetMaterial(renderer, index, material);
    }
    // The renderer pointers are not owned. They serve for comparing addresses while the renderer
    // is alive.
    std::vector<std::pair<Object*, InstanceID>> meshes;
    std::vector<std::pair<int32_t, InstanceID>> materials;
};

class TextMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before any object exists, so every hand-over a test causes is recorded.
        SetMeshServices(&m_Services);
        // A static font: letters advance 6 with 5 x 8 glyphs, ascent 8,
        // descent -2, and a material of its own.
        m_Font = static_cast<Font*>(Object::AllocateAndAssignInstanceID(ProduceObject<Font>(MemLabel::BaseObject, kCreateObjectDefault)));
        m_Font->ResetToDefaults();
        m_Font->SetFontSize(10);
        TextRendering::FontContent& content = m_Font->GetContent();
        content.m_Ascent = 8.0f;
        content.m_Descent = -2.0f;
        content.m_PixelScale = 0.5f;
        // Covers the 95 printable ASCII characters, 32 to 126. Test strings should stay within
        // them.
        for (uint32_t ch = 32; ch < 127; ++ch)
        {
            TextRendering::CharacterInfo info;
            info.index = ch;
            // The rectangle starts at y 8 with height -8, so a glyph reaches from 8 down to the
            // baseline at 0. A space has no width but still advances by 6.
            info.vert = Rectf(0.0f, 8.0f, ch == ' ' ? 0.0f : 5.0f, -8.0f);
            info.advance = 6.0f;
            content.m_CharacterRects.push_back(info);
        }
        // Comes after the loop, so that the lookup is built from the full list of characters.
        m_Font->BuildCharacterLookup();
        m_Material = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
        m_Font->SetMaterial(m_Material->GetInstanceID());
    }
    void TearDown() override
    {
        // Destroys in reverse order of creation. The list holds IDs and not pointers, so an object
        // that is already gone resolves to null and is skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        // The generators are dropped while the font and its material still exist.
        TextRendering::FlushTextMeshGenerators();
        DestroySingleObject(m_Material);
        DestroySingleObject(m_Font);
        // Comes last, so the destruction above still runs with the recorder installed. The
        // recorder is a member of the fixture, and the global pointer must not outlive it.
        SetMeshServices(nullptr);
    }
    GameObject& MakeGameObject(bool active = true)
    {
        GameObject& gameObject = *CreateGameObjectWithName("Label");
        m_Made.push_back(gameObject.GetInstanceID());
        // Done before the caller adds components, so they join an object that is already inactive.
        if (!active)
            gameObject.SetActive(false);
        return gameObject;
    }
    // Adds by name, the path that also brings in a mesh renderer. The font is set here, so callers
    // need only set the text.
    TextMesh& AddText(GameObject& gameObject)
    {
        auto* text = static_cast<TextMesh*>(AddComponentByName(gameObject, "TextMesh", nullptr));
        text->SetFont(m_Font->GetInstanceID());
        return *text;
    }
    MeshRenderer& AddRenderer(GameObject& gameObject)
    {
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
        renderer->SetMaterialCount(1);
        return *renderer;
    }

    RecordingMeshServices m_Services;
    Font* m_Font = nullptr;
    Material* m_Material = nullptr;
    std::vector<InstanceID> m_Made;
};

TEST_F(TextMeshTest, ANewComponentIsWhiteUpperLeftLeftAlignedWithUnitSizesAndRichText)
{
    GameObject& gameObject = MakeGameObject();
    // Added directly and not through AddText, which would already have set a font.
    const TextMesh& text = *static_cast<TextMesh*>(AddComponentByName(gameObject, "TextMesh", nullptr));
    EXPECT_EQ(text.GetColor(), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(text.GetAnchor(), 0);
    EXPECT_EQ(text.GetAlignment(), 0);
    EXPECT_EQ(text.GetCharacterSize(), 1.0f);
    EXPECT_EQ(text.GetLineSpacing(), 1.0f);
    EXPECT_EQ(text.GetTabSize(), 4.0f);
    EXPECT_EQ(text.GetFontSize(), 0);
    EXPECT_TRUE(text.GetRichText());
}

TEST_F(TextMeshTest, TheSameTextAgainBuildsNothing)
{
    TextMesh& text = AddText(MakeGameObject());
    // Setting the font may have left a generator in the cache. Emptying it lets the count below
    // speak for SetText alone.
    TextRendering::FlushTextMeshGenerators();
    text.SetText("Level 12");
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 1u);
    // The string has eight characters, the space included, yet nine groups of four vertices are
    // expected, 36 in all.
    EXPECT_EQ(text.GetMesh()->GetVertexData().GetVertexCount(), 4u * 9);
    // With the cache empty again, a count of 0 after the repeated text shows that no generator was
    // asked for. Changing one character brings the count back to 1.
    TextRendering::FlushTextMeshGenerators();
    text.SetText("Level 12");
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 0u);
    text.SetText("Level 13");
    EXPECT_EQ(TextRendering::GetTextMeshGeneratorCount(), 1u);
}

TEST_F(TextMeshTest, AnchorsPutTheBlocksCornerOrCentreAtTheOrigin)
{
    struct Case
    {
        // In these cases anchor % 3 gives the column and anchor / 3 the row, counted from the
        // upper left. Anchor 2 is column 2, row 0, so the right edge and the top lie at 0. The
        // width comes from the advances, 2 * 6 = 12, although the last glyph ends at 6 + 5 = 11.
        int16_t anchor, alignment;
        // Expected bounds: min x, max x, min y, max y, in layout units.
        float minX, maxX, minY, maxY;
    };
    // "ab" is 12 wide, 10 high (ascent 8 plus descent 2).
    const Case cases[] = {
        {0, 0, 0.0f, 12.0f, -10.0f, 0.0f},
        {8, 1, -12.0f, 0.0f, 0.0f, 10.0f},
        {4, 1, -6.0f, 6.0f, -5.0f, 5.0f},
        {2, 2, -12.0f, 0.0f, -10.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        TextMesh& text = AddText(MakeGameObject());
        text.SetAnchor(c.anchor);
        text.SetAlignment(c.alignment);
        text.SetCharacterSize(2.0f);
        text.SetText("ab");
        const AABB& bounds = text.GetMesh()->GetLocalAABB();
        // Pixel scale 0.5 times character size 2.
        EXPECT_FLOAT_EQ(bounds.GetMin().x, c.minX);
        EXPECT_FLOAT_EQ(bounds.GetMax().x, c.maxX);
        EXPECT_FLOAT_EQ(bounds.GetMin().y, c.minY);
        EXPECT_FLOAT_EQ(bounds.GetMax().y, c.maxY);
    }
}

TEST_F(TextMeshTest, AddingATextAddsTheMeshRendererItNeeds)
{
    GameObject& gameObject = MakeGameObject();
    AddText(gameObject);
    EXPECT_NE(gameObject.QueryComponentByType(MeshRenderer::GetClassRecordStatic()), nullptr);
}

TEST_F(TextMeshTest, AnInactiveTextGivesItsMeshButPlacesTheMaterialOnlyWhenItWakes)
{
    GameObject& gameObject = MakeGameObject(false);
    // Added before the text, so that the test holds the very renderer the text will find.
    MeshRenderer& renderer = AddRenderer(gameObject);
    TextMesh& text = AddText(gameObject);
    text.SetText("One tap.");
    // The mesh may be handed over more than once, as both the font and the text are set, so only
    // the last entry is compared.
    ASSERT_FALSE(m_Services.meshes.empty());
    EXPECT_EQ(m_Services.meshes.back().first, &renderer);
    EXPECT_EQ(m_Services.meshes.back().second, text.GetMesh()->GetInstanceID());
    EXPECT_EQ(renderer.GetSharedMesh(), text.GetMesh()->GetInstanceID());
    EXPECT_TRUE(m_Services.materials.empty());
    // An ID of 0 marks the slot as still empty.
    EXPECT_EQ(renderer.GetMaterial(0), 0);

    gameObject.Activate();
    // Waking places the material exactly once, in slot 0.
    ASSERT_EQ(m_Services.materials.size(), 1u);
    EXPECT_EQ(m_Services.materials[0], std::make_pair(0, m_Material->GetInstanceID()));
    EXPECT_EQ(renderer.GetMaterial(0), m_Material->GetInstanceID());
}

TEST_F(TextMeshTest, AMeshRendererAddedLaterGetsTheMeshAndTheFontsMaterialAtOnce)
{
    GameObject& gameObject = MakeGameObject();
    // Added alone: the usual path adds the renderer the text needs with it.
    auto& text = *static_cast<TextMesh*>(AddComponentInternal(gameObject, ClassID::kTextMesh, nullptr, nullptr, nullptr));
    text.SetFont(m_Font->GetInstanceID());
    text.SetText("Level 12");
    // With no renderer on the object there is nothing to hand the mesh to.
    EXPECT_TRUE(m_Services.meshes.empty());
    // The test makes no call on the text after this, so adding the renderer must itself cause the
    // hand-over.
    auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
    ASSERT_NE(renderer, nullptr);
    ASSERT_GE(renderer->GetMaterialCount(), 1) << "a new renderer has one empty slot";
    EXPECT_EQ(renderer->GetSharedMesh(), text.GetMesh()->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0), m_Material->GetInstanceID());

    // A slot that already holds a material keeps it.
    Material* own = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    // Registered for TearDown, which otherwise destroys only the fixture's own material.
    m_Made.push_back(own->GetInstanceID());
    renderer->SetMaterial(0, own->GetInstanceID());
    // Runs the set-up again by hand. Slot 0 is now taken, so the font's material must not replace
    // the one in it.
    text.SetupMeshRenderer();
    EXPECT_EQ(renderer->GetMaterial(0), own->GetInstanceID());
}
} // namespace
