// The engine API's base bodies (Converted/KorvaEngine) called as converted
// code calls them: the log channel's filter, scalar math, the matrix's
// bounds, colours, bounds and attribute equality, the attribute entries over
// the Fixtures.ApiBase classes and the repeat rates of delayed calls, each a
// table of the edge rows that matter; and the entries the engine finds by name.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using behaviour_testing::RaisedBy;

// Fetches an engine class through the scripting layer's test helper and casts the handle to the
// VM's own class type, because the tests below pass it to the VM's Object::New and Object::Box
// directly. The cast holds as long as both layers use one pointer for the same class.
TarvicClass* ApiBaseClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

// Checks the decision function by table first, then checks with a null sink that the logging call
// itself obeys the same decision.
TEST(ApiBaseLogging, ChannelFilterSwitchAndSignedTypes)
{
    auto* channel = reinterpret_cast<KorvaEngine_LogChannel*>(tarvic::vm::Object::New(ApiBaseClass("LogChannel")));
    // The channel gets a null sink on purpose: the last two checks tell "filtered" from "passed
    // on" by whether using that sink raises.
    KorvaEngine_LogChannel_ctor(channel, nullptr, nullptr);
    // A type passes when it is not greater than the filter, so filter 0 stops 2 and 3. Type 4
    // passes even at filter 0, yet 5 fails at filter 3. The comparison is signed: -1 passes filter
    // 0, which an unsigned comparison would refuse. A disabled channel refuses everything, type 4
    // included.
    const struct
    {
        bool enabled;
        int32_t filter;
        int32_t type;
        bool allowed;
    } rows[] = {
        {true, 3, 0, true},   {true, 3, 1, true},   {true, 3, 2, true},   {true, 3, 3, true},  {true, 3, 4, true},
        {true, 0, 0, true},   {true, 0, 2, false},  {true, 0, 3, false},  {true, 0, 4, true},  {true, 0, -1, true},
        {true, -5, -6, true}, {false, 3, 0, false}, {false, 3, 4, false}, {true, 3, 5, false},
    };
    // One channel serves the whole table, so both settings are written before each query and no
    // row depends on the one before it.
    for (const auto& row : rows)
    {
        KorvaEngine_LogChannel_set_Enabled(channel, row.enabled, nullptr);
        KorvaEngine_LogChannel_set_Filter(channel, row.filter, nullptr);
        EXPECT_EQ(row.allowed, KorvaEngine_LogChannel_IsTypeAllowed(channel, row.type, nullptr))
            << row.enabled << " " << row.filter << " " << row.type;
    }
    // A filtered message never reaches the (null) sink; one that passes does.
    KorvaEngine_LogChannel_set_Enabled(channel, true, nullptr);
    // Filter 0 separates the two calls below: type 2 is stopped and raises nothing, type 0 goes on
    // to the null sink and raises.
    KorvaEngine_LogChannel_set_Filter(channel, 0, nullptr);
    EXPECT_EQ("", RaisedBy([&] { KorvaEngine_LogChannel_Log_LogType_Object(channel, 2, nullptr, nullptr); }).className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { KorvaEngine_LogChannel_Log_LogType_Object(channel, 0, nullptr, nullptr); }).className);
}

// Results are compared exactly, not within a tolerance, since the point is which branch an edge
// value takes: ties, NaN, reversed limits, equal ends and a zero step.
TEST(ApiBaseMath, RoundingApproximationDampingClampAndWrap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and -2.5 gives -2. NaN
    // gives 0 and 3e9 stops at the largest int32; a plain C++ cast of either would be undefined
    // behaviour.
    const struct
    {
        float in;
        int32_t rounded;
    } rounds[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {2.4f, 2},
                  {0.5f, 0}, {1.5f, 2}, {-0.5f, 0},  {nan, 0},    {3e9f, 2147483647}};
    for (const auto& row : rounds)
        EXPECT_EQ(row.rounded, KorvaEngine_Mathf_RoundInt(row.in, nullptr)) << row.in;
    EXPECT_EQ(-2.0f, KorvaEngine_Mathf_Round(-2.5f, nullptr));

    // Against zero a purely relative tolerance would shrink to almost nothing, so this row needs
    // an absolute floor. Near 1 the allowed gap is tiny: 1.0000001f is one float step away and
    // passes, 1.00001f is about 84 steps away and fails.
    EXPECT_TRUE(KorvaEngine_Mathf_Approximately(0.0f, 1e-38f, nullptr));
    EXPECT_TRUE(KorvaEngine_Mathf_Approximately(1.0f, 1.0000001f, nullptr));
    EXPECT_FALSE(KorvaEngine_Mathf_Approximately(1.0f, 1.00001f, nullptr));

    // The function reads and writes the velocity through the pointer, so it is part of the result
    // and is checked along with the returned value.
    float velocity = 0.0f;
    EXPECT_EQ(5.0f, KorvaEngine_Mathf_DampTowards(5.0f, 5.0f, &velocity, 0.3f, 100.0f, 0.02f, nullptr));
    EXPECT_EQ(0.0f, velocity);
    // Reset so that the NaN found below can come from the next call alone.
    velocity = 0.0f;
    // Only the last number differs from the call above, 0 instead of 0.02. The returned value is
    // still the target, but the stored velocity turns into NaN, which a caller that keeps it
    // between calls would hand to the next one.
    EXPECT_EQ(5.0f, KorvaEngine_Mathf_DampTowards(5.0f, 5.0f, &velocity, 0.3f, 100.0f, 0.0f, nullptr));
    EXPECT_TRUE(std::isnan(velocity));

    // The limits are reversed, so the order of the tests shows: 5 is below the lower limit 10 and
    // gives 10. Testing the upper limit first would give 0.
    EXPECT_EQ(10, KorvaEngine_Mathf_Clamp(5, 10, 0, nullptr));
    // The result lies in the range from 0 to the length even for negative input: -1 + 3 = 2, where
    // std::fmod would return -1.
    EXPECT_EQ(2.0f, KorvaEngine_Mathf_Wrap(-1.0f, 3.0f, nullptr));
    // Every ordered comparison with NaN is false, so neither limit applies and the NaN comes
    // through.
    EXPECT_TRUE(std::isnan(KorvaEngine_Mathf_ClampUnit(nan, nullptr)));
    // Neither NaN nor -0.0 is less than zero, so both give 1. Rewriting the condition as "greater
    // or equal to zero" would turn the NaN case into -1.
    EXPECT_EQ(1.0f, KorvaEngine_Mathf_Sign(nan, nullptr));
    EXPECT_EQ(1.0f, KorvaEngine_Mathf_Sign(-0.0f, nullptr));
    // Equal ends give 0 instead of the infinity that (5 - 2) / (2 - 2) would produce.
    EXPECT_EQ(0.0f, KorvaEngine_Mathf_InverseInterpolate(2.0f, 2.0f, 5.0f, nullptr));
    EXPECT_EQ(0, KorvaEngine_Mathf_FloorInt(nan, nullptr));
}

TEST(ApiBaseMath, MatrixIndexBounds)
{
    // Every element is filled with its own flat index, so a value read back names the element it
    // came from.
    KorvaEngine_Matrix4x4 m{};
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    // The byte count is the matrix's size, so the matrix must hold no more than the sixteen floats
    // of the source array.
    std::memcpy(&m, values, sizeof m);
    // 16 and -1 are the nearest indices outside the valid range 0 to 15, one on each side.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { KorvaEngine_Matrix4x4_get_Item_Int32(&m, 16, nullptr); }).className);
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { KorvaEngine_Matrix4x4_get_Item_Int32(&m, -1, nullptr); }).className);
    // Only the combined index is checked: (5, 0) is element 5.
    EXPECT_EQ(5.0f, KorvaEngine_Matrix4x4_get_Item_Int32_Int32(&m, 5, 0, nullptr));
    // Storage is by column: row 1, column 3 is 1 + 3 * 4 = 13. By row it would have been 7.
    EXPECT_EQ(13.0f, KorvaEngine_Matrix4x4_get_Item_Int32_Int32(&m, 1, 3, nullptr));
}

TEST(ApiBaseValues, ColoursWithNaNAndBoundsEquality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Components are limited to 0..1, scaled by 255 and truncated: 1.2 gives 255, -0.5 gives 0,
    // 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives 63. Rounding would give 128 and 64.
    // NaN becomes 0.
    const struct
    {
        KorvaEngine_Color in;
        KorvaEngine_Color32 out;
    } conversions[] = {{{1.2f, -0.5f, 0.5f, 1.0f}, {255, 0, 127, 255}}, {{nan, 0.25f, 1.0f, 0.0f}, {0, 63, 255, 0}}};
    for (const auto& row : conversions)
    {
        const KorvaEngine_Color32 got = KorvaEngine_Color32_op_Implicit_Color(row.in, nullptr);
        // The components are streamed as int because byte-sized values would print as characters.
        EXPECT_EQ(0, std::memcmp(&got, &row.out, sizeof got)) << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }
    const KorvaEngine_Color back = KorvaEngine_Color32_op_Implicit_Color32(KorvaEngine_Color32{255, 128, 0, 255}, nullptr);
    // 128 / 255, the float nearest to 0.50196.
    EXPECT_EQ(0.50196081f, back.g);
    const KorvaEngine_Color half = KorvaEngine_Color_op_Multiply(KorvaEngine_Color{1, 0, 0, 1}, 0.5f, nullptr);
    // Scaling a colour by a number scales alpha as well, from 1 to 0.5.
    EXPECT_EQ(0.5f, half.a);
    KorvaEngine_Color withNaN{nan, 0, 0, 1};
    // The operator and Equals disagree on NaN: the operator calls a colour holding NaN different
    // from itself, while Equals on a boxed copy accepts it. Implementing one through the other
    // would break one of these two checks.
    EXPECT_FALSE(KorvaEngine_Color_op_Equality(withNaN, withNaN, nullptr));
    TarvicObject* boxedColor = tarvic::vm::Object::Box(ApiBaseClass("Color"), &withNaN);
    EXPECT_TRUE(KorvaEngine_Color_Equals(&withNaN, reinterpret_cast<System_Object*>(boxedColor), nullptr));
    // The factor 2 is limited to 1, so the result is the end colour; without the limit the red
    // component would be 2.
    const KorvaEngine_Color lerped = KorvaEngine_Color_Lerp(KorvaEngine_Color{0, 0, 0, 0}, KorvaEngine_Color{1, 1, 1, 1}, 2.0f, nullptr);
    EXPECT_EQ(1.0f, lerped.r);

    KorvaEngine_Bounds a{{0, 0, 0}, {1, 1, 1}};
    // The centres differ by 1e-6, which the operator tolerates and Equals does not.
    KorvaEngine_Bounds b{{1e-6f, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(KorvaEngine_Bounds_op_Equality(a, b, nullptr));
    TarvicObject* boxedBounds = tarvic::vm::Object::Box(ApiBaseClass("Bounds"), &b);
    EXPECT_FALSE(KorvaEngine_Bounds_Equals(&a, reinterpret_cast<System_Object*>(boxedBounds), nullptr));
    KorvaEngine_Bounds inverted{};
    // Minimum and maximum are taken as given, without swapping: (-1 - 1) / 2 = -1, so the extents
    // come out negative.
    KorvaEngine_Bounds_SetMinMax(&inverted, KorvaEngine_Vector3{1, 1, 1}, KorvaEngine_Vector3{-1, -1, -1}, nullptr);
    EXPECT_EQ(-1.0f, inverted.m_Extents.x);
    // The box spans -1 to 1 on x. Taking in x = 3 makes it -1 to 3, hence extent 2 and centre 1.
    KorvaEngine_Bounds_Encapsulate(&a, KorvaEngine_Vector3{3, 0, 0}, nullptr);
    EXPECT_EQ(2.0f, KorvaEngine_Bounds_get_extents(&a, nullptr).x);
    EXPECT_EQ(1.0f, a.m_Center.x);
}

TEST(ApiBaseAttributes, OptionalArgumentDefaultEquality)
{
    // Null text is passed on as a null managed string, distinct from any text, so the no-default
    // case can be compared with a default of "0".
    auto make = [](const char* text)
    {
        auto* attribute = reinterpret_cast<KorvaEngine_OptionalArgumentDefaultAttribute*>(
            tarvic::vm::Object::New(ApiBaseClass("OptionalArgumentDefaultAttribute")));
        KorvaEngine_OptionalArgumentDefaultAttribute_ctor(
            attribute, text ? reinterpret_cast<System_String*>(behaviour_testing::ManagedText(text)) : nullptr, nullptr);
        return attribute;
    };
    // The second operand is untyped so that an object of another class, here a plain string, can
    // be compared too.
    auto equal = [](KorvaEngine_OptionalArgumentDefaultAttribute* x, void* y)
    { return KorvaEngine_OptionalArgumentDefaultAttribute_Equals(x, static_cast<System_Object*>(y), nullptr); };
    EXPECT_TRUE(equal(make(nullptr), make(nullptr)));
    EXPECT_FALSE(equal(make(nullptr), make("0")));
    EXPECT_TRUE(equal(make("0"), make("0")));
    // The string has the same text as the attribute's value, but the operand must itself be such
    // an attribute.
    EXPECT_FALSE(equal(make("0"), behaviour_testing::ManagedText("0")));
}

// "Ns.Name" of each type of the array, "null" for an empty slot; "absent"
// for no array.
std::string ApiBaseTypeNames(ScriptingArrayPtr types)
{
    if (types == nullptr)
        return "absent";
    std::string names;
    for (uint32_t i = 0; i < scripting_array_length(types); ++i)
    {
        // An empty slot has no type object to ask for a class, so it is tested first and printed
        // as "null". Keeping empty slots visible lets the table tell a three-slot answer from a
        // trimmed one.
        ScriptingObjectPtr type = GetScriptingArrayObjectElement(types, int32_t(i));
        ScriptingClassPtr klass = type != nullptr ? scripting_class_from_system_type(type) : nullptr;
        names += names.empty() ? "" : " ";
        names += klass != nullptr ? std::string(scripting_class_get_namespace(klass)) + "." + scripting_class_get_name(klass) : "null";
    }
    return names;
}

TEST(ApiBaseAttributes, RequiredComponentsSingleInstanceBaseAndInheritedOrder)
{
    // The manager is global. It is created here when none exists, and the same flag decides at the
    // end whether to destroy it, so one that was already there stays in place.
    const bool made = GetManagedAttributeManager() == nullptr;
    if (made)
        CreateManagedAttributeManager();
    ManagedAttributeManager& attributes = *GetManagedAttributeManager();
    auto fixture = [](const char* name) { return behaviour_testing::FixtureClass("Fixtures.ApiBase", name); };

    const struct
    {
        const char* className;
        const char* required;
    } requirements[] = {
        // Straight under the script base with one attribute: all three slots.
        {"NeedsTransform", "KorvaEngine.Transform null null"},
        // One level deeper: the types that are set, only.
        {"NeedsCameraDeeper", "KorvaEngine.Camera"},
        // Two attributes: attribute order, field order, repeats kept.
        {"NeedsTwice", "KorvaEngine.Transform KorvaEngine.Camera KorvaEngine.Transform"},
        // The class's own, then its base's; the base's early return is not taken.
        {"NeedsMoreThanItsBase", "KorvaEngine.Camera Fixtures.ApiBase.Plain KorvaEngine.Transform"},
        {"Plain", "absent"},
    };
    for (const auto& row : requirements)
    {
        ScriptingClassPtr klass = fixture(row.className);
        ASSERT_NE(nullptr, klass) << row.className;
        EXPECT_EQ(row.required, ApiBaseTypeNames(attributes.GetRequiredComponents(klass))) << row.className;
    }

    // A null "single" means that neither the class nor its bases carry the mark; order 0 is the
    // answer for a class without the order attribute.
    const struct
    {
        const char* className;
        const char* single;
        int32_t order;
    } classes[] = {
        {"SingleBase", "SingleBase", 0},
        // Marked as its base is: the base-most marked class answers.
        {"SingleAgain", "SingleBase", 0},
        {"SingleByBase", "SingleBase", 0},
        {"OrderedBase", nullptr, 7},
        // The order attribute counts with inheritance.
        {"OrderedByBase", nullptr, 7},
        {"Plain", nullptr, 0},
    };
    for (const auto& row : classes)
    {
        ScriptingClassPtr klass = fixture(row.className);
        ASSERT_NE(nullptr, klass) << row.className;
        // The expected class is looked up by name and the handles are compared, so a marked
        // derived class must yield its base's handle and not its own.
        EXPECT_EQ(row.single != nullptr ? fixture(row.single) : nullptr, attributes.GetParentTypeDisallowingMultipleInclusion(klass))
            << row.className;
        EXPECT_EQ(row.order, attributes.GetDefaultExecutionOrderFor(klass)) << row.className;
    }
    if (made)
        DestroyManagedAttributeManager();
}

// Runs the managed call against a real component, so that a refusal can be checked by its
// exception and by whether anything was queued.
TEST(ApiBaseBehaviours, InvokeRepeatingRefusesRatesUpToTheSmallestStep)
{
    GameObject* gameObject = CreateGameObjectWithName("Repeating");
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    gameObject->AddComponentInternal(*behaviour);
    // The managed instance has to exist before the wrapper is fetched below, since the calls under
    // test go through that wrapper.
    CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Bindings", "Climber"), nullptr);
    behaviour->ResetAndNotify();
    behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    auto* wrapper = reinterpret_cast<KorvaEngine_MonoBehaviour*>(ScriptingWrapperFor(behaviour));
    auto* ping = reinterpret_cast<System_String*>(behaviour_testing::ManagedText("Ping"));

    // The limit itself is refused and a rate just above it is accepted. Zero is exempt although it
    // lies below the limit, while a negative rate is refused.
    const struct
    {
        float rate;
        bool accepted;
    } rates[] = {{0.00001f, false}, {0.0000101f, true}, {0.0f, true}, {-1.0f, false}};
    for (const auto& row : rates)
    {
        const behaviour_testing::RaisedException raised =
            RaisedBy([&] { KorvaEngine_MonoBehaviour_InvokeRepeating(wrapper, ping, 1.0f, row.rate, nullptr); });
        EXPECT_EQ(row.accepted ? "" : "KorvaException", raised.className) << row.rate;
        EXPECT_EQ(row.accepted ? "" : "Invoke repeat rate has to be larger than 0.00001F)", raised.message) << row.rate;
        // A refused rate must leave nothing queued, so the check has to come before the call. An
        // accepted one is still pending, as the test runs no frame during its delay of 1.
        EXPECT_EQ(row.accepted, KorvaEngine_MonoBehaviour_IsInvoking_0(wrapper, nullptr)) << row.rate;
        // Cancelling without a name also removes the repeating calls.
        KorvaEngine_MonoBehaviour_CancelInvoke_0(wrapper, nullptr);
        EXPECT_FALSE(KorvaEngine_MonoBehaviour_IsInvoking_0(wrapper, nullptr)) << row.rate;
    }
    DestroyObjectHighLevel(gameObject);
}

TEST(ApiBaseLogging, AWarningSentByMessageCarriesItsBehaviourAsContext)
{
    // The tvplay probe's step: a child game object with a Pinger, sent
    // "Ping" with 5.
    auto* child = reinterpret_cast<KorvaEngine_GameObject*>(scripting_object_new(behaviour_testing::EngineClass("GameObject")));
    KorvaEngine_GameObject_ctor_String(child, reinterpret_cast<System_String*>(behaviour_testing::ManagedText("Child")), nullptr);
    // AddComponent takes a managed type object, so the class is turned into its VM type and then
    // into the reflection object for it.
    TarvicObject* pingerType = tarvic::vm::Reflection::GetTypeObject(
        tarvic::vm::Class::GetType(reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.ApiBase", "Pinger"))));
    auto* pinger = KorvaEngine_GameObject_AddComponent_Type(child, reinterpret_cast<System_Type*>(pingerType), nullptr);
    ASSERT_NE(nullptr, pinger);
    // The log entry identifies its context by instance ID, so the ID is read from the native
    // component behind the wrapper for the comparison below.
    const InstanceID pingerID = GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(pinger))->GetInstanceID();
    int32_t five = 5;
    // The recorder's state is shared between tests. It is emptied first and switched on just
    // around the message, so creating the objects adds nothing to the count of one.
    module_bindings_testing::s_Log.clear();
    module_bindings_testing::s_Recording = true;
    // The message argument travels as an object, so the 5 is boxed as System.Int32; the handler's
    // "ping 5" shows that it arrived with its value.
    KorvaEngine_GameObject_SendMessage(child, reinterpret_cast<System_String*>(behaviour_testing::ManagedText("Ping")),
                                       reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(
                                           tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), "System", "Int32"), &five)),
                                       0, nullptr);
    module_bindings_testing::s_Recording = false;
    ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
    EXPECT_EQ("ping 5", module_bindings_testing::s_Log[0].message);
    // The entry stores a mode, not a type, so it is converted before comparing.
    EXPECT_EQ(kLogTypeWarning, LogTypeFromMode(module_bindings_testing::s_Log[0].mode));
    EXPECT_EQ(pingerID, module_bindings_testing::s_Log[0].instanceID);
    DestroyObjectHighLevel(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(child)));
}

// Calls a script method that logs a warning, then checks the top of the stripped stack trace,
// which depends on the frame names staying as spelled here.
TEST(ApiBaseLogging, TheCleanTraceOfAWarningStartsAtTheFacade)
{
    LogCapture capture;
    ScriptingClassPtr handlers = behaviour_testing::FixtureClass("Fixtures.ApiBase", "LogHandlers");
    ASSERT_NE(nullptr, handlers);
    // The lookup goes by name and parameter count, so changing the parameters of Warn in the
    // fixture breaks it.
    ScriptingInvocation warn(scripting_class_get_method_from_name_flags(handlers, "Warn", 1, 0));
    warn.AddString("careful");
    ScriptingExceptionPtr exception = nullptr;
    warn.Invoke(&exception);
    ASSERT_EQ(nullptr, exception);
    const std::vector<LogCapture::Entry> entries = LogCapture::Entries();
    // Stops the test unless there is exactly one entry, since the lines below index the first.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("careful", entries[0].message);
    // The log's own frames (its channel and sink) are gone; the facade's
    // frame leads, followed by the script's.
    EXPECT_EQ(0u, entries[0].strippedStackTrace.find("KorvaEngine.DebugLog:LogWarning(Object, Object)\n"
                                                     "Fixtures.ApiBase.LogHandlers:Warn(String)\n"))
        << entries[0].strippedStackTrace;
    // Searches the whole trace, so a logging frame left further down fails as well, not just one
    // at the top.
    EXPECT_EQ(std::string::npos, entries[0].strippedStackTrace.find("LogChannel")) << entries[0].strippedStackTrace;
    EXPECT_EQ(std::string::npos, entries[0].strippedStackTrace.find("DebugLogHandler")) << entries[0].strippedStackTrace;
}

// Checks the outcome of the lookup alone and calls none of the entries. Renaming or removing one
// of these managed methods would show up here as a null handle.
TEST(ApiBaseEntries, TheEngineFindsItsEntriesByName)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_FALSE(common.callLogCallback.IsNull());
    EXPECT_FALSE(common.getParentTypeDisallowingMultipleInclusion.IsNull());
    EXPECT_FALSE(common.getRequiredComponents.IsNull());
    EXPECT_FALSE(common.checkIsEditorScript.IsNull());
    EXPECT_FALSE(common.getDefaultExecutionOrderFor.IsNull());
}
} // namespace
