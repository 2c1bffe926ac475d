// Planning and adding components with their requirements, conflicts and
// multiplicity rules, by class and by name, and creating game objects.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/ComponentRules.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"
#include "Runtime/Objects/ClassIDs.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/SceneBuilder.h"

namespace
{
using namespace TestClasses;

// Lists the class names in component index order, so comparing the result checks the order of
// addition as well as the set of components.
std::vector<std::string> ClassNames(const GameObject& gameObject)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        names.push_back(gameObject.GetComponentAtIndex(i)->GetClassRecord().className);
    return names;
}

class ComponentRulesTest : public ::testing::Test
{
protected:
    // The component names are a variadic list that ends at the null pointer, so every call needs
    // that terminator. The holder starts with just a Transform.
    void SetUp() override { m_Holder = CreateGameObjectWithComponents("Holder", "Transform", nullptr); }
    void TearDown() override { DestroyObjectHighLevel(m_Holder, true); }

    GameObject* m_Holder = nullptr;
};

TEST_F(ComponentRulesTest, RulesHoldForDerivedClassesAndTypeTestsUseTheRanges)
{
    // Renderer requires Transform; MeshRenderer inherits the rule.
    EXPECT_EQ(std::vector<int32_t>(ComponentRules::GetRequiredClasses(ClassID::kMeshRenderer).begin(),
                                   ComponentRules::GetRequiredClasses(ClassID::kMeshRenderer).end()),
              (std::vector<int32_t>{ClassID::kTransform}));
    // The requirements come back in a fixed order, Transform before MeshRenderer, and the
    // comparison depends on that order.
    EXPECT_EQ(std::vector<int32_t>(ComponentRules::GetRequiredClasses(ClassID::kTextMesh).begin(),
                                   ComponentRules::GetRequiredClasses(ClassID::kTextMesh).end()),
              (std::vector<int32_t>{ClassID::kTransform, ClassID::kMeshRenderer}));
    EXPECT_TRUE(ComponentRules::IsMultipleAllowed(ClassID::kAudioSource));
    EXPECT_FALSE(ComponentRules::IsMultipleAllowed(ClassID::kSpriteRenderer));
    // This holds across several levels: AudioSource derives from AudioBehaviour, then
    // PlainBehaviour, then Behaviour. The next two checks show that the test runs one way only,
    // since a Transform is not a RectTransform.
    EXPECT_TRUE(IsDerivedFromClassID(ClassID::kAudioSource, ClassID::kBehaviour));
    EXPECT_TRUE(IsDerivedFromClassID(ClassID::kRectTransform, ClassID::kTransform));
    EXPECT_FALSE(IsDerivedFromClassID(ClassID::kTransform, ClassID::kRectTransform));
    EXPECT_FALSE(IsDerivedFromClassID(57, ClassID::kTransform)) << "unregistered classes are inert";
}

TEST_F(ComponentRulesTest, RequiredComponentsAreAddedFirst)
{
    EngineString message;
    // The holder already has its Transform, so only MeshRenderer is missing. It must land at index
    // 1, before the TextMesh that needs it at index 2.
    Korva::Component* textMesh = AddComponentWithRequirements(*m_Holder, ClassID::kTextMesh, nullptr, &message);
    ASSERT_NE(textMesh, nullptr) << message;
    EXPECT_STREQ(textMesh->GetClassRecord().className, "TextMesh");
    EXPECT_EQ(ClassNames(*m_Holder), (std::vector<std::string>{"Transform", "MeshRenderer", "TextMesh"}));

    GameObject* layered = CreateGameObjectWithComponents("Layered", "Transform", nullptr);
    // One call yields two components here: the GUILayer brings in the Camera it requires, and the
    // Camera takes the lower index.
    ASSERT_NE(AddComponentWithRequirements(*layered, ClassID::kGUILayer, nullptr, &message), nullptr) << message;
    EXPECT_EQ(ClassNames(*layered), (std::vector<std::string>{"Transform", "Camera", "GUILayer"}));
    DestroyObjectHighLevel(layered);
}

TEST_F(ComponentRulesTest, RefusedAdditionsLeaveTheGameObjectUnchanged)
{
    EngineString message;
    // These two additions set up the refusals below: the MeshRenderer conflicts with a
    // SpriteRenderer and blocks a second MeshRenderer, while the AudioSource is what class 164
    // asks for.
    ASSERT_NE(AddComponentWithRequirements(*m_Holder, ClassID::kMeshRenderer, nullptr, &message), nullptr);
    ASSERT_NE(AddComponentWithRequirements(*m_Holder, ClassID::kAudioSource, nullptr, &message), nullptr);

    struct Case
    {
        int32_t classID;
        const char* message;
    };
    // One case for each reason to refuse: a conflict with a component already there, a duplicate,
    // an abstract class, a class outside the Component tree, and an abstract requirement that
    // cannot be chosen automatically.
    const Case cases[] = {
        {ClassID::kSpriteRenderer,
         "Can't add component 'SpriteRenderer' to Holder because it conflicts with the existing 'MeshRenderer' derived component!"},
        {ClassID::kMeshRenderer,
         "Can't add component 'MeshRenderer' to Holder because such a component is already added to the game object!"},
        {ClassID::kRenderer,
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead."},
        {ClassID::kTagManager, "Can't add component because 'TagManager' is not derived from Component."},
        {164,
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Holder' first."},
    };
    // The holder's MeshRenderer already is a Renderer and its AudioSource meets
    // the filter's requirement; a fresh game object shows the abstract rules.
    GameObject* bare = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    for (const Case& c : cases)
    {
        // The bare object is also named "Holder", so the expected texts fit whichever target a
        // case uses.
        GameObject* target = c.classID == 164 || c.classID == ClassID::kRenderer ? bare : m_Holder;
        const std::vector<std::string> before = ClassNames(*target);
        // A fresh string for each case, so text left by an earlier refusal cannot satisfy the
        // comparison.
        EngineString refused;
        EXPECT_EQ(AddComponentWithRequirements(*target, c.classID, nullptr, &refused), nullptr) << c.classID;
        EXPECT_EQ(std::string(refused.c_str()), c.message);
        EXPECT_EQ(ClassNames(*target), before);
        // Without a message out the refusal is silent.
        EXPECT_EQ(AddComponentWithRequirements(*target, c.classID, nullptr, nullptr), nullptr);
    }
    DestroyObjectHighLevel(bare);

    // AudioSource may be added twice; the holder met the filter's requirement.
    EXPECT_NE(AddComponentWithRequirements(*m_Holder, ClassID::kAudioSource, nullptr, &message), nullptr);
    // The same class was refused on the bare object. Here the AudioSource already present meets
    // the requirement, so nothing has to be picked.
    EXPECT_NE(AddComponentWithRequirements(*m_Holder, 164, nullptr, &message), nullptr) << message;

    EngineString second;
    // Calls the inner add function directly, which has its own refusal for a second Transform,
    // worded differently from the duplicate message in the table.
    EXPECT_EQ(AddComponentInternal(*m_Holder, ClassID::kTransform, nullptr, nullptr, &second), nullptr);
    EXPECT_EQ(second, "Can't add a Transform component because one is already added.");
}

TEST_F(ComponentRulesTest, NothingIsAddedToAGameObjectBeingDestroyed)
{
    GameObject* doomed = CreateGameObjectWithComponents("Doomed", "Transform", nullptr);
    Hooked* hook = AttachComponent<Hooked>(*doomed);
    EngineString message;
    // Starts as a non-null marker that is never dereferenced. If the hook did not run, the marker
    // would remain and the null check below would fail, so a null proves both that the callback
    // ran and that the addition was refused.
    Korva::Component* added = reinterpret_cast<Korva::Component*>(1);
    // The lambda captures locals by reference, which works because the hook runs inside the
    // DestroyObjectHighLevel call below.
    hook->onWillDestroy = [&] { added = AddComponentWithRequirements(*doomed, ClassID::kCamera, nullptr, &message); };
    DestroyObjectHighLevel(doomed);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(message, "Can't add component to object that is being destroyed.");
}

TEST_F(ComponentRulesTest, ByNameAndCreationWithComponentNames)
{
    EngineString message;
    // A name qualified with "KorvaEngine." resolves to the same class as the short name: the next
    // call asks for "Camera" and is refused as a duplicate.
    Korva::Component* camera = AddComponentByName(*m_Holder, "KorvaEngine.Camera", &message);
    ASSERT_NE(camera, nullptr) << message;
    EXPECT_EQ(AddComponentByName(*m_Holder, "Camera", &message), nullptr);
    EXPECT_EQ(message, "Can't add component 'Camera' to Holder because such a component is already added to the game object!");
    EXPECT_EQ(AddComponentByName(*m_Holder, "Nope", &message), nullptr);
    EXPECT_EQ(message, "Can't add component because class 'Nope' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*m_Holder, "TagManager", &message), nullptr);
    EXPECT_EQ(message, "Can't add component because 'TagManager' is not derived from Component.");

    LogRecorder log;
    // An unknown name in the list does not stop creation. "Nope" is logged once as an error and
    // skipped, and the AudioSource after it is still added.
    GameObject* made = CreateGameObjectWithComponents("Made", "Transform", "Nope", "AudioSource", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Made");
    EXPECT_TRUE(made->IsActiveInHierarchy());
    EXPECT_EQ(ClassNames(*made), (std::vector<std::string>{"Transform", "AudioSource"}));
    EXPECT_EQ(log.Count("Can't add component because class 'Nope' doesn't exist!", kLogTypeError), 1);
    DestroyObjectHighLevel(made);

    // The second argument makes the object inactive and the third sets its hide flags, which must
    // reach the Transform as well as the game object.
    GameObject* hidden = CreateGameObjectWithHideFlags("Hidden", false, 1, "Transform", nullptr);
    EXPECT_FALSE(hidden->IsActiveInHierarchy());
    EXPECT_EQ(hidden->GetHideFlags(), 1u);
    EXPECT_EQ(hidden->GetTransform().GetHideFlags(), 1u);
    DestroyObjectHighLevel(hidden);

    // A null name falls back to a default one, and a Transform is added although none was asked
    // for.
    GameObject* unnamed = CreateGameObjectWithName(nullptr);
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_EQ(ClassNames(*unnamed), (std::vector<std::string>{"Transform"}));
    DestroyObjectHighLevel(unnamed);
}

// Script classes are plain tags here; the fake knows one attribute per class.
struct FakeScriptClass
{
    const char* name;
    FakeScriptClass* parent;
    // The class that limits this one to a single inclusion. It may be the class itself or an
    // ancestor, and null means that any number may be added.
    FakeScriptClass* single;
    FakeScriptClass* required;
};

// Stands in for the scripting side by treating each ScriptingClass pointer as a FakeScriptClass
// pointer. BindScript records the class of a new behaviour in the map, and
// GetScriptClassOfBehaviour reads it back, which is how later additions can find out which scripts
// an object already holds.
class FakeScripting : public LifecycleScripting
{
public:
    ScriptingClass* GetScriptClassOfBehaviour(const Korva::Component& component) override
    {
        // A component that was never bound, such as a Transform, has no entry and gives null.
        const auto found = scripts.find(&component);
        return found != scripts.end() ? found->second : nullptr;
    }
    bool IsSubclassOf(ScriptingClass* klass, ScriptingClass* parent) override
    {
        // The walk starts at the class itself, so a class counts as its own subclass.
        // DerivedUnique against Unique matches on the second step; Unique against DerivedUnique
        // runs out of parents and gives false.
        for (FakeScriptClass* c = Fake(klass); c != nullptr; c = c->parent)
        {
            if (c == Fake(parent))
                return true;
        }
        return false;
    }
    const char* GetClassName(ScriptingClass* klass) override { return klass != nullptr ? Fake(klass)->name : ""; }
    Object* FindFirstLoadedScriptObject(ScriptingClass*) override { return nullptr; }
    ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass) override
    {
        // Reads through the pointer without a null test, so a class must be given here, unlike in
        // GetClassName.
        return reinterpret_cast<ScriptingClass*>(Fake(klass)->single);
    }
    void BindScript(Korva::Component& component, Object*, ScriptingClass* klass) override { scripts[&component] = klass; }

    static FakeScriptClass* Fake(ScriptingClass* klass) { return reinterpret_cast<FakeScriptClass*>(klass); }
    std::map<const Korva::Component*, ScriptingClass*> scripts;
};

TEST_F(ComponentRulesTest, SingleInclusionScriptsNameTheBehaviourAlreadyThere)
{
    FakeScriptClass unique{"Unique", nullptr, nullptr, nullptr};
    // Set after construction because the class refers to itself as the one that limits it. The
    // derived class below points at the same limiting class.
    unique.single = &unique;
    FakeScriptClass derived{"DerivedUnique", &unique, &unique, nullptr};
    FakeScriptClass free{"Free", nullptr, nullptr, nullptr};
    FakeScripting scripting;
    // The lifecycle code now holds a pointer to a local object, so it must be reset before this
    // test returns.
    SetLifecycleScripting(&scripting);
    auto asClass = [](FakeScriptClass& c) { return reinterpret_cast<ScriptingClass*>(&c); };

    EngineString message;
    EXPECT_NE(AddComponentWithRequirements(*m_Holder, ClassID::kMonoBehaviour, asClass(unique), &message), nullptr) << message;
    // Free names no limiting class, so it is accepted beside the Unique behaviour already there.
    EXPECT_NE(AddComponentWithRequirements(*m_Holder, ClassID::kMonoBehaviour, asClass(free), &message), nullptr) << message;
    EXPECT_EQ(AddComponentWithRequirements(*m_Holder, ClassID::kMonoBehaviour, asClass(unique), &message), nullptr);
    EXPECT_EQ(message, "Can't add 'Unique' to Holder because a 'Unique' is already added to the game object!");
    // The derived class shares its limit with Unique, so the Unique behaviour already on the
    // holder blocks it, and the message names that behaviour.
    EXPECT_EQ(AddComponentWithRequirements(*m_Holder, ClassID::kMonoBehaviour, asClass(derived), &message), nullptr);
    EXPECT_EQ(message, "Can't add 'DerivedUnique' to Holder because a 'Unique' is already added to the game object!");

    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", nullptr);
    EXPECT_NE(AddComponentWithRequirements(*other, ClassID::kMonoBehaviour, asClass(derived), &message), nullptr) << message;
    // The reverse order: the behaviour found is a DerivedUnique, not the limiting class itself,
    // and the message gains a second line naming Unique as the limit. In the two refusals above
    // the behaviour found was Unique, and there is no such line.
    EXPECT_EQ(AddComponentWithRequirements(*other, ClassID::kMonoBehaviour, asClass(unique), &message), nullptr);
    EXPECT_EQ(message, "Can't add 'Unique' to Other because a 'DerivedUnique' is already added to the game object!\n"
                       "A GameObject can only contain one 'Unique' component.");
    DestroyObjectHighLevel(other);
    // The scripted holder is destroyed while the fake is still installed, then replaced by a plain
    // one so that TearDown has a live object to destroy.
    DestroyObjectHighLevel(m_Holder);
    m_Holder = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
    SetLifecycleScripting(nullptr);
}
} // namespace
