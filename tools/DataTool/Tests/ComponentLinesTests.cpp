// The description's component, clip and tag lines: built by korva-data and
// read back through the engine's readers, and their mistakes naming the file
// and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Text/TextMesh.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// The variable is there for its initializer, which sets up the engine classes' environment for the
// tests without any test having to mention it.
const ::testing::Environment* const s_ComponentLinesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The numbers at the right count the description's own lines. The values are picked to be told
// apart when read back, and the first test repeats them, so a change here needs the matching
// change there. Object names must stay unique, because Find searches by name. The clip stands
// above the object whose m_audioClip line refers to it, and the camera's near plane shows a field
// name with spaces, which needs quotes.
const char kComponentsScene[] = "scene Assets/Scenes/Components.korva\n"               // 1
                                "asset Beep clip\n"                                    // 2
                                "float m_Length 0.05\n"                                // 3
                                "int m_Frequency 44100\n"                              // 4
                                "end\n"                                                // 5
                                "object Main position 0 0 -10 tag MainCamera\n"        // 6
                                "component Camera\n"                                   // 7
                                "bool orthographic true\n"                             // 8
                                "float \"near clip plane\" 0.25\n"                     // 9
                                "Rect m_NormalizedViewPortRect 0.5 0 0.5 1\n"          // 10
                                "uint m_CullingMask 5\n"                               // 11
                                "end\n"                                                // 12
                                "object Piece\n"                                       // 13
                                "component Rigidbody2D\n"                              // 14
                                "int m_BodyType 1\n"                                   // 15
                                "end\n"                                                // 16
                                "component BoxCollider2D\n"                            // 17
                                "Vector2 m_Size 0.4 0.4\n"                             // 18
                                "end\n"                                                // 19
                                "component AudioSource\n"                              // 20
                                "ref m_audioClip Beep\n"                               // 21
                                "bool m_PlayOnAwake false\n"                           // 22
                                "end\n"                                                // 23
                                "component TextMesh\n"                                 // 24
                                "string m_Text \"12 points\"\n"                        // 25
                                "Color32 m_Color 1 0 0 1\n"                            // 26
                                "end\n"                                                // 27
                                "object Pickup position 0.3 0 0 tag Pickup\n"          // 28
                                "component BoxCollider2D\n"                            // 29
                                "bool m_IsTrigger true\n"                              // 30
                                "bool m_Enabled false\n"                               // 31
                                "end\n"                                                // 32
                                "object Sprite\n"                                      // 33
                                "component SpriteRenderer\n"                           // 34
                                "Color m_Color 1 0.5 0 0.25\n"                         // 35
                                "bool m_FlipX true\n"                                  // 36
                                "int m_SortingOrder -3\n"                              // 37
                                "end\n"                                                // 38
                                "object Trail\n"                                       // 39
                                "component TrailRenderer\n"                            // 40
                                "float m_Time 2.5\n"                                   // 41
                                "end\n"                                                // 42
                                "object Animated\n"                                    // 43
                                "component Animator\n"                                 // 44
                                "int m_CullingMode 2\n"                                // 45
                                "int m_UpdateMode 1\n"                                 // 46
                                "bool m_ApplyRootMotion true\n"                        // 47
                                "bool m_LinearVelocityBlending true\n"                 // 48
                                "bool m_HasTransformHierarchy false\n"                 // 49
                                "bool m_AllowConstantClipSamplingOptimization false\n" // 50
                                "end\n";                                               // 51

// Supplies the folder that the bundle is built into, plus lookups that tie a loaded component back
// to the object name used in the description text.
class ComponentLinesTest : public PlayerDataFolderFixture
{
protected:
    // Serves both kinds of test. Without an error pointer a failed build is a test failure that
    // prints the message; with one, the caller judges both the result and the text.
    bool Build(const std::string& text, std::string* error = nullptr)
    {
        DataDescription description;
        std::string summary, message;
        // The build runs only if parsing succeeded, so a parse message is not overwritten by a
        // later one. The name given here is the "game.txt" that begins the expected messages.
        const bool built = ParseDataDescription(text, "game.txt", description, message) &&
                           BuildDataBundle(description, m_Folder.Path(), DataBuildOptions(), summary, message);
        if (error != nullptr)
            *error = message;
        else
            EXPECT_TRUE(built) << message;
        return built;
    }

    // Goes through the loaded game objects and asks the first one of that name for a component of
    // T's class. It stops at that object whatever the query gives, so callers assert on the
    // pointer before using it.
    template <class T> T* Find(const char* objectName)
    {
        dynamic_array<Object*> found(MemLabel::TempAlloc);
        Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, false);
        for (Object* object : found)
        {
            auto* gameObject = static_cast<GameObject*>(object);
            // Wrapping the name in a std::string makes this a comparison of characters; two char
            // pointers would compare by address.
            if (std::string(gameObject->GetName()) == objectName)
                return static_cast<T*>(gameObject->QueryComponentByType(T::GetClassRecordStatic()));
        }
        return nullptr;
    }

    // Passes a null component on as a null holder, so two holders can be compared without a check
    // of each component first.
    static GameObject* Holder(Korva::Component* component) { return component != nullptr ? component->GetGameObjectPtr() : nullptr; }
};
} // namespace

// Takes the full route from text to live objects: build the bundle, load the managers, load the
// level, then look at each component through the engine's own classes. Fields absent from the text
// are checked as well, to show that setting one field leaves its neighbours alone.
TEST_F(ComponentLinesTest, ComponentsClipsAndTagsReadBackThroughTheEngine)
{
    ASSERT_TRUE(Build(kComponentsScene));
    // The files below are given by bare name, so the working directory has to be the built Data
    // folder before the first load.
    SetCurrentDirectory((fs::path(m_Folder.Path()) / "Data").string().c_str());
    // The managers load in two passes and the level comes last. Each step asserts, because the
    // lookups after it would otherwise fail for a reason that has nothing to do with the fields.
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("level0"), 0);

    Camera* camera = Find<Camera>("Main");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.25f);
    // The four numbers of a Rect line keep their order: x 0.5, y 0, width 0.5, height 1.
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.5f, 0, 0.5f, 1));
    // The mask is a plain number in the text; 5 sets bits 0 and 2.
    EXPECT_EQ(camera->GetCullingMask(), 5u);
    EXPECT_FLOAT_EQ(camera->GetFar(), 1000.0f) << "a field the description leaves";

    Rigidbody2D* body = Find<Rigidbody2D>("Piece");
    ASSERT_NE(body, nullptr);
    // An enum field is written as its integer, so the 1 in the description has to come back as the
    // kinematic body type.
    EXPECT_EQ(body->GetBodyType(), Rigidbody2D::kKinematic);
    BoxCollider2D* box = Find<BoxCollider2D>("Piece");
    ASSERT_NE(box, nullptr);
    // Exact comparison works for 0.4 although it has no exact binary form, because the text and
    // the literal both round to the same float.
    EXPECT_EQ(box->GetSize(), Vector2f(0.4f, 0.4f));
    EXPECT_EQ(Holder(box), Holder(body)) << "both on the same game object";

    AudioSource* source = Find<AudioSource>("Piece");
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->GetPlayOnAwake());
    // The text names the clip only as "Beep". Reaching a clip object from the source shows that
    // the name was turned into a reference which the loader can follow.
    AudioClip* clip = source->GetClip();
    ASSERT_NE(clip, nullptr) << "the clip loads from the scene's shared assets";
    EXPECT_STREQ(clip->GetName(), "Beep");
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.05f);
    EXPECT_EQ(clip->GetFrequency(), 44100);

    auto* text = Find<TextRenderingPrivate::TextMesh>("Piece");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetText().c_str()), "12 points");
    // Color32 channels are written from 0 to 1 in the text and held as bytes, so "1 0 0 1" reads
    // back as 255, 0, 0, 255.
    EXPECT_EQ(text->GetColor(), ColorRGBA32(255, 0, 0, 255));

    // Piece has a BoxCollider2D too; the object name is what selects this one.
    BoxCollider2D* trigger = Find<BoxCollider2D>("Pickup");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->GetIsTrigger());
    EXPECT_FALSE(trigger->GetEnabled());

    SpriteRenderer* sprite = Find<SpriteRenderer>("Sprite");
    ASSERT_NE(sprite, nullptr);
    // 0.5 and 0.25 are exact in binary, so the colour can be compared without a tolerance.
    EXPECT_EQ(sprite->GetColor(), ColorRGBAf(1, 0.5f, 0, 0.25f));
    EXPECT_TRUE(sprite->GetFlipX());
    EXPECT_EQ(sprite->GetSortingOrder(), -3);
    EXPECT_EQ(sprite->GetSprite(), 0) << "no sprite this wave";
    EXPECT_EQ(sprite->GetCastShadows(), 0u) << "a setting the description leaves";
    TrailRenderer* trail = Find<TrailRenderer>("Trail");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetTime(), 2.5f);

    Animator* animator = Find<Animator>("Animated");
    ASSERT_NE(animator, nullptr);
    // The animator's values are read from its members directly. Both true and false are expected
    // among the flags, so a reader that gave every flag the same value would be caught.
    EXPECT_EQ(animator->m_CullingMode, 2);
    EXPECT_EQ(animator->m_UpdateMode, 1);
    EXPECT_TRUE(animator->m_ApplyRootMotion);
    EXPECT_TRUE(animator->m_LinearVelocityBlending);
    EXPECT_FALSE(animator->m_HasTransformHierarchy);
    EXPECT_FALSE(animator->m_AllowConstantClipSamplingOptimization);
    // An instance ID of 0 stands for a reference that points to nothing; the description sets
    // neither of these two.
    EXPECT_EQ(animator->m_Avatar.GetInstanceID(), 0) << "no avatar";
    EXPECT_EQ(animator->m_Controller.GetInstanceID(), 0) << "no controller";

    const TagManager* tags = GetTagManagerPtr();
    ASSERT_NE(tags, nullptr);
    // The expected number is looked up by name, so this check does not depend on where the
    // built-in tag stands in the list. The cast matches the type that the object's tag is compared
    // as.
    EXPECT_EQ(Holder(camera)->GetTag(), static_cast<uint16_t>(tags->StringToTag("MainCamera"))) << "a built-in tag";
    // Pickup is the one tag in the description that is not built in, so it takes the first user
    // number. Another user tag added to the scene could move it.
    EXPECT_EQ(Holder(trigger)->GetTag(), TagManager::kFirstUserTag);
    EXPECT_EQ(std::string(tags->TagToString(Holder(trigger)->GetTag()).c_str()), "Pickup") << "the tag manager lists it";
}

// Feeds in descriptions with one mistake each and compares the entire message, so the line number,
// the expectation and the quoted text are all fixed by the test. Rewording a message in the tool
// means editing it here too.
TEST_F(ComponentLinesTest, MistakesNameTheFileAndLine)
{
    struct Case
    {
        const char* lines;
        const char* error;
    };
    const Case cases[] = {
        {"component AudioSource\nfloat m_Volum 1\nend\n", "game.txt:4: expected a stored field of AudioSource, found 'm_Volum'"},
        {"component NetworkView\nuint m_ViewID.m_Id 1\nend\n", "game.txt:4: expected a stored field of NetworkView, found 'm_ViewID.m_Id'"},
        {"component NetworkView\nuint m_ViewID 1\nend\n",
         "game.txt:4: expected a field NetworkView lets the description set, found 'uint'"},
        {"component AudioSource\nint m_Volume 1\nend\n", "game.txt:4: expected a float line for AudioSource.m_Volume, found 'int'"},
        {"component AudioSource\nref m_audioClip Boop\nend\n",
         "game.txt:4: expected an asset of this scene or one of its game objects (<name>[:<Component>]), found 'Boop'"},
        {"component AudioSource\nfloat m_Volume loud\nend\n",
         "game.txt:4: expected a finite number for the float field m_Volume, found 'loud'"},
        {"component BoxCollider2D\nVector2 m_Size 1\nend\n", "game.txt:4: expected 2 values for m_Size, found '1 value'"},
        {"component BoxCollider2D\nbool m_Enabled maybe\nend\n", "game.txt:4: expected true or false for m_Enabled, found 'maybe'"},
        {"component Collider2D\nend\n", "game.txt:3: expected a component class with stored fields, found 'Collider2D'"},
        {"component Transform\nend\n", "game.txt:3: expected a component class with stored fields, found 'Transform'"},
        {"component Widget\nend\n", "game.txt:3: expected a component class with stored fields, found 'Widget'"},
        {"component Renderer\nend\n", "game.txt:3: expected a component class with stored fields, found 'Renderer'"},
        {"component SpriteRenderer\nColor32 m_Color 1 0 0 1\nend\n",
         "game.txt:4: expected a Color line for SpriteRenderer.m_Color, found 'Color32'"},
        {"component SpriteRenderer\nfloat m_Colour 1\nend\n", "game.txt:4: expected a stored field of SpriteRenderer, found 'm_Colour'"},
        {"component MeshRenderer\nint m_LightmapIndex 1\nend\n",
         "game.txt:4: expected a ushort line for MeshRenderer.m_LightmapIndex, found 'int'"},
        {"component MeshRenderer\nushort m_LightmapIndex 65536\nend\n",
         "game.txt:4: expected an integer that fits the unsigned 16-bit field m_LightmapIndex, found '65536'"},
        {"component MeshRenderer\nVector4 m_LightmapTilingOffset 1 1 0\nend\n",
         "game.txt:4: expected 4 values for m_LightmapTilingOffset, found '3 values'"},
        {"component MeshRenderer\nint m_Materials 1\nend\n",
         "game.txt:4: expected a field MeshRenderer lets the description set, found 'int'"},
        {"component PolygonCollider2D\npath m_Points 0 0 1\nend\n",
         "game.txt:4: expected x and y for every point of m_Points, found '3 values'"},
        {"component PolygonCollider2D\npath m_Points 0 0 1 inf\nend\n", "game.txt:4: expected a finite number for m_Points, found 'inf'"},
        {"component BoxCollider2D\npath m_Points 0 0 1 0 1 1\nend\n",
         "game.txt:4: expected a field BoxCollider2D lets the description set, found 'path'"},
        {"component Camera\nfloat m_Depth 1\n",
         "game.txt:4: expected 'end' for the script block opened on line 3, found the end of the description"},
    };
    for (const Case& c : cases)
    {
        // A fresh string for each case, so that no message is carried over from the one before.
        std::string error;
        // The case's lines are printed on a failure, since all cases share these two checks and
        // would otherwise look alike.
        EXPECT_FALSE(Build(std::string("scene A\nobject P\n") + c.lines, &error)) << c.lines;
        EXPECT_EQ(error, c.error) << c.lines;
    }
    // These mistakes concern the order of statements, repeated names and the object line itself,
    // so they need whole descriptions and not the fixed two-line start.
    std::string error;
    EXPECT_FALSE(Build("asset Beep clip\nend\n", &error));
    EXPECT_EQ(error, "game.txt:1: expected a scene statement before its clip, found 'asset'");
    EXPECT_FALSE(Build("scene A\nasset Beep clip\nend\nasset Beep clip\nend\nobject P\n", &error));
    EXPECT_EQ(error, "game.txt:4: expected an asset name not listed before in this scene (line 2), found 'Beep'");
    // The tag keyword is the last word of its line, so the error reports the end of the line where
    // a name was due.
    EXPECT_FALSE(Build("scene A\nobject P tag\n", &error));
    EXPECT_EQ(error, "game.txt:2: expected a tag name, found the end of the line");
}
