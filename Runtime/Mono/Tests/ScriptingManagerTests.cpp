// The scripting manager over the Smoke assembly: images of the stored assembly
// names, class lookup by assembly name, the native classes of managed classes,
// the native-type tables with the message parameter types, a second wake, and
// the script-cache map.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/Common/ScriptingManagerTestEnvironment.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
using scripting_manager_testing::Manager;

// A failed lookup is recorded as a test failure but still returns null, so the case tables below
// can be built in full. In rows that expect no native class a null would otherwise pass unnoticed;
// the check here is what exposes it.
ScriptingClassPtr EngineClass(const char* name)
{
    ScriptingClassPtr klass = Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// Slots follow the stored list, not the set of loaded images: three names are stored and only slot
// 0 has an image.
TEST(ScriptingManager, ImagesFollowTheStoredAssemblyNames)
{
    MonoManager& manager = Manager();
    ASSERT_EQ(manager.GetAssemblyCount(), 3);
    ASSERT_NE(manager.GetAssemblyImage(0), nullptr);
    EXPECT_STREQ(tarvic_image_get_name(manager.GetAssemblyImage(0)), "KorvaEngine.dll");
    // A stored name without an image keeps its slot and answers null, so the count stays 3 and an
    // index still refers to the same name.
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(2), nullptr);
    EXPECT_EQ(manager.GetAssemblyIndex(manager.GetAssemblyImage(0)), 0);
    // The core library has an image but no slot in the stored list, and -1 says so.
    EXPECT_EQ(manager.GetAssemblyIndex(tarvic_get_corlib()), -1);
}

TEST(ScriptingManager, ClassLookupByAssemblyName)
{
    struct Case
    {
        const char* assembly;
        const char* classNamespace;
        const char* name;
        bool found;
    };
    // The name matches with ".dll" or with no extension at all. Another extension such as ".exe"
    // does not match, nor does a mere prefix: "Korva" must not find "KorvaEngine.dll".
    const Case cases[] = {
        {"KorvaEngine.dll", "KorvaEngine", "Object", true},
        {"KorvaEngine", "KorvaEngine", "Object", true},
        {"KorvaEngine.exe", "KorvaEngine", "Object", false},
        {"Korva", "KorvaEngine", "Object", false},
        {"Unknown.dll", "KorvaEngine", "Object", false},
        {"KorvaEngine", "KorvaEngine", "Missing", false},
        // The core library answers for its own names whatever the stored list says.
        {"mscorlib", "System", "Int32", true},
        {"mscorlib.dll", "System", "Int32", true},
        {"mscorlib.dll", "KorvaEngine", "Object", false},
        // Smoke is loaded but not among the stored names.
        {"Smoke.dll", "Smoke", "Thrower", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.assembly) + " " + c.classNamespace + "." + c.name);
        ScriptingClassPtr klass = Manager().GetScriptingClass(c.assembly, c.classNamespace, c.name);
        EXPECT_EQ(klass != nullptr, c.found);
        if (klass != nullptr)
        {
            EXPECT_STREQ(scripting_class_get_name(klass), c.name);
        }
    }
    // The rows above compare only names, so this checks that both spellings reach the very same
    // class pointer.
    EXPECT_EQ(Manager().GetScriptingClass("KorvaEngine", "KorvaEngine", "Object"),
              Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "Object"));
    EXPECT_EQ(GetScriptingClassByName("mscorlib", "System", "Int32"), tarvic_class_from_name(tarvic_get_corlib(), "System", "Int32"));
}

TEST(ScriptingManager, NativeClassOfManagedClass)
{
    struct Case
    {
        ScriptingClassPtr managed;
        // Null means that no native class is expected.
        const char* native;
    };
    // ScriptableObject and StateMachineBehaviour have no native class of their own name here; both
    // resolve to MonoBehaviour, as MonoBehaviour itself does. The last row passes a null class,
    // which has to come back as null.
    const Case cases[] = {
        {EngineClass("ScriptableObject"), "MonoBehaviour"},
        {EngineClass("StateMachineBehaviour"), "MonoBehaviour"},
        {EngineClass("MonoBehaviour"), "MonoBehaviour"},
        {EngineClass("Transform"), "Transform"},
        {EngineClass("RectTransform"), "RectTransform"},
        {EngineClass("Camera"), "Camera"},
        {EngineClass("Object"), "Object"},
        // Outside the engine's Object tree.
        {EngineClass("Display"), nullptr},
        {tarvic_class_from_name(tarvic_get_corlib(), "System", "String"), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.managed != nullptr ? scripting_class_get_name(c.managed) : "null");
        const ClassRecord* record = Manager().FindNativeTypeForScriptClass(c.managed);
        if (c.native == nullptr)
            EXPECT_EQ(record, nullptr);
        else
        {
            // The name is read through the record on the next line, so a missing one ends the test
            // here, and the remaining rows do not run.
            ASSERT_NE(record, nullptr);
            EXPECT_STREQ(record->className, c.native);
        }
    }
}

TEST(ScriptingManager, NativeTypeTablesBindClassesAndParameterTypes)
{
    MonoManager& manager = Manager();
    const CoreLibraryClasses& core = manager.GetCoreLibraryClasses();
    struct Case
    {
        ScriptingClassPtr managed;
        const ClassRecord* native;
    };
    const Case pairs[] = {
        {EngineClass("Collision"), &PseudoTypes::Collision},
        {EngineClass("Collision2D"), &PseudoTypes::Collision2D},
        {core.int32, &PseudoTypes::Int},
        {core.boolean, &PseudoTypes::Bool},
        {core.single, &PseudoTypes::Float},
        {EngineClass("Transform"), FindClassByName("Transform")},
        {EngineClass("Object"), FindClassByName("Object")},
        {core.string, nullptr},
    };
    for (const Case& c : pairs)
    {
        SCOPED_TRACE(c.managed != nullptr ? scripting_class_get_name(c.managed) : "null");
        // Records are compared by address: a parameter type such as int must yield the one
        // PseudoTypes record, not an equal copy.
        EXPECT_EQ(manager.GetNativeTypeForScriptingClass(c.managed), c.native);
    }

    // A native class without a managed class of its own takes its nearest
    // base's in the by-type table only.
    const ClassRecord* renderer = FindClassByName("MeshRenderer");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(manager.GetScriptingClassOfNativeType(*renderer), EngineClass("Renderer"));
    EXPECT_EQ(manager.FindScriptingClassForNativeType(*renderer), EngineClass("Renderer"));
    // The reverse direction keeps each managed class on its own native class. If borrowed entries
    // like MeshRenderer's were written here too, a base class could end up pointing at a derived
    // one.
    EXPECT_EQ(manager.GetNativeTypeForScriptingClass(EngineClass("Component")), FindClassByName("Component"));
    EXPECT_EQ(manager.GetScriptingClassOfNativeType(*FindClassByName("Transform")), EngineClass("Transform"));
    // Callers of this lookup must be ready for null, since not every native class leads to a
    // managed one.
    EXPECT_EQ(manager.FindScriptingClassForNativeType(*FindClassByName("EditorExtension")), nullptr);
}

TEST(ScriptingManager, SecondWakeRebuildsTheSameTablesSilently)
{
    MonoManager& manager = Manager();
    // Taken as a copy, because a reference could show the rebuilt values and the comparisons below
    // would then test the table against itself.
    const CoreLibraryClasses before = manager.GetCoreLibraryClasses();
    ScriptingClassPtr transform = manager.GetScriptingClassOfNativeType(*FindClassByName("Transform"));
    // The recorder has to exist before the wake to see what it logs.
    LogRecorder log;
    manager.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.Messages(), std::vector<std::string>());
    const CoreLibraryClasses& after = manager.GetCoreLibraryClasses();
    EXPECT_EQ(after.engineImage, manager.GetAssemblyImage(0));
    EXPECT_EQ(after.int32, before.int32);
    EXPECT_EQ(after.singleArray, before.singleArray);
    // Two nulls would also compare equal, so the values are checked for being there as well as
    // unchanged. The Dispose method gets the same check below.
    EXPECT_NE(after.singleArray, nullptr);
    EXPECT_EQ(after.iDisposableDispose, before.iDisposableDispose);
    EXPECT_NE(after.iDisposableDispose.method, nullptr);
    EXPECT_EQ(manager.GetScriptingClassOfNativeType(*FindClassByName("Transform")), transform);
}

TEST(ScriptingManager, ScriptCacheMapHoldsOneReference)
{
    MonoManager& manager = Manager();
    ScriptingClassPtr klass = EngineClass("MonoBehaviour");
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, nullptr, 0);
    // Creating a cache does not register it; the first retain below does. The test therefore needs
    // a class whose earlier caches have all been released.
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr);
    RetainMonoScriptCache(*cache);
    EXPECT_EQ(manager.FindScriptCache(klass), cache);
    // With a registered cache the call returns that one and adds no reference. A nonzero order is
    // written into it, while 0 leaves the order alone: 5 stays 5 on the next call.
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, 5), cache);
    EXPECT_EQ(cache->executionOrder, 5);
    EXPECT_EQ(GetOrCreateMonoScriptCache(klass, nullptr, 0)->executionOrder, 5);
    RetainMonoScriptCache(*cache);
    // One reference is the map's and two come from the retains above.
    EXPECT_EQ(cache->GetRefCount(), 3);

    // A second cache of the same class does not replace the registered one.
    MonoScriptCache* other = BuildMonoScriptCache(klass, nullptr, 0);
    // BuildMonoScriptCache makes a separate cache without consulting the map, and retaining it is
    // the step that could have registered it.
    RetainMonoScriptCache(*other);
    EXPECT_EQ(manager.FindScriptCache(klass), cache);
    ReleaseMonoScriptCache(*other);
    ReleaseMonoScriptCache(*other);

    ReleaseMonoScriptCache(*cache);
    EXPECT_EQ(manager.FindScriptCache(klass), cache);
    EXPECT_EQ(cache->GetRefCount(), 2);
    // The last holder besides the map takes the map's reference too.
    ReleaseMonoScriptCache(*cache);
    // The count went from 3 to 2 and then to nothing, so the cache pointer must not be used from
    // here on.
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr);
}
} // namespace

namespace
{
TEST(ScriptingManager, ScriptsResolveTheirClassAndShareItsCache)
{
    MonoManager& manager = Manager();
    ScriptingClassPtr monoBehaviour = EngineClass("MonoBehaviour");
    struct Case
    {
        const char* assembly;
        const char* classNamespace;
        const char* name;
        ScriptingClassPtr klass;
        int32_t scriptType;
    };
    // The script type depends on the class found: Display exists but is no script class, while
    // Mover's class cannot be found, so its type is missing and its class null.
    const Case cases[] = {
        {"KorvaEngine.dll", "KorvaEngine", "MonoBehaviour", monoBehaviour, kScriptKindMonoBehaviour},
        {"KorvaEngine", "KorvaEngine", "StateMachineBehaviour", EngineClass("StateMachineBehaviour"), kScriptKindScriptableObject},
        {"KorvaEngine.dll", "KorvaEngine", "Display", EngineClass("Display"), kScriptKindNotAScript},
        {"Assembly-CSharp.dll", "", "Mover", nullptr, kScriptKindMissing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoScript* script = NewTestObject<MonoScript>();
        script->Init(c.name, c.classNamespace, c.assembly, 0, Hash128(), false);
        // The loading thread's step already ran: the main-thread awake keeps its cache.
        script->AwakeAfterLoadThreaded();
        MonoScriptCache* cache = script->GetScriptCache();
        script->AwakeAfterLoad(static_cast<AwakeFromLoadMode>(kDidLoadFromDisk | 2));
        EXPECT_EQ(script->GetScriptCache(), cache);
        EXPECT_EQ(script->GetClass(), c.klass);
        EXPECT_EQ(script->GetScriptType(), c.scriptType);
        // In the Mover row this looks up a null class, and the map and the script still have to
        // agree.
        EXPECT_EQ(manager.FindScriptCache(c.klass), cache);
        DestroySingleObject(script);
        // The script was the only holder besides the map, so destroying it also empties the map's
        // entry. The MonoBehaviour count further down relies on that.
        EXPECT_EQ(manager.FindScriptCache(c.klass), nullptr);
    }

    // A script made for a class is listed and found by class; a second one shares its cache.
    MonoScript* made = CreateMonoScriptForClass(monoBehaviour);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetScriptClassName(), "MonoBehaviour");
    EXPECT_EQ(made->GetNamespace(), "KorvaEngine");
    EXPECT_EQ(made->GetAssemblyName(), "KorvaEngine.dll");
    EXPECT_EQ(manager.GetScripts().count(PPtr<MonoScript>(made)), 1u);
    EXPECT_EQ(FindMonoScriptByClass(manager.GetScripts(), monoBehaviour), made);
    // A class that no listed script was made for gives null, even though the class itself exists.
    EXPECT_EQ(FindMonoScriptByClass(manager.GetScripts(), EngineClass("Transform")), nullptr);
    MonoScript* twin = CreateMonoScriptForClass(monoBehaviour);
    EXPECT_EQ(twin->GetScriptCache(), made->GetScriptCache());
    // The map, the first script and its twin hold one reference each.
    EXPECT_EQ(made->GetScriptCache()->GetRefCount(), 3);
    // This empties the manager's whole list, and does so before the scripts are destroyed, so the
    // list is not left with entries for objects that are gone.
    manager.GetScripts().clear();
    DestroySingleObject(twin);
    DestroySingleObject(made);
    // Destroying the twin takes the count from 3 to 2, and destroying the first script then
    // releases the map's reference along with its own.
    EXPECT_EQ(manager.FindScriptCache(monoBehaviour), nullptr);
}
} // namespace
