// The engine API's core bodies (Converted/KorvaEngine) called as converted
// code calls them: engine-object equality and instantiation, stack-trace
// text, vectors, rotations, planes and rectangles, each a table of the edge
// cases that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using behaviour_testing::RaisedBy;

System_String* Text(const char* utf8)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(utf8));
}

std::string Utf8(System_String* text)
{
    return text == nullptr ? "<null>" : behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(text));
}

KorvaEngine_Object* WrapperOf(Object& object)
{
    return reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&object));
}

TarvicClass* EngineClassNamed(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

// ---- Engine objects -----------------------------------------------------------------

TEST(ApiCoreObjects, DeadHandlesEqualNullKeepTheirHashAndReadIdentifierZero)
{
    GameObject* live = CreateGameObjectWithName("Live");
    KorvaEngine_Object* liveHandle = WrapperOf(*live);
    GameObject* first = CreateGameObjectWithName("Gone1");
    GameObject* second = CreateGameObjectWithName("Gone2");
    KorvaEngine_Object* dead1 = WrapperOf(*first);
    KorvaEngine_Object* dead2 = WrapperOf(*second);
    const int32_t hashBefore = KorvaEngine_Object_GetHashCode(dead1, nullptr);
    EXPECT_EQ(first->GetInstanceID(), KorvaEngine_Object_GetInstanceIdentifier(dead1, nullptr));
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);

    struct Case
    {
        const char* what;
        bool got;
        bool expected;
    } cases[] = {
        {"dead == null", KorvaEngine_Object_op_Equality(dead1, nullptr, nullptr), true},
        {"null == dead", KorvaEngine_Object_op_Equality(nullptr, dead1, nullptr), true},
        {"dead != null", KorvaEngine_Object_op_Inequality(dead1, nullptr, nullptr), false},
        {"bool(dead)", KorvaEngine_Object_op_Implicit(dead1, nullptr), false},
        {"dead.Equals(null)", KorvaEngine_Object_Equals(dead1, nullptr, nullptr), true},
        {"dead1 == dead2", KorvaEngine_Object_op_Equality(dead1, dead2, nullptr), false},
        {"dead.Equals(itself)", KorvaEngine_Object_Equals(dead1, reinterpret_cast<System_Object*>(dead1), nullptr), true},
        {"live == null", KorvaEngine_Object_op_Equality(liveHandle, nullptr, nullptr), false},
        {"bool(live)", KorvaEngine_Object_op_Implicit(liveHandle, nullptr), true},
        {"live.Equals(a string)", KorvaEngine_Object_Equals(liveHandle, reinterpret_cast<System_Object*>(Text("x")), nullptr), false},
        {"null == null", KorvaEngine_Object_op_Equality(nullptr, nullptr, nullptr), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    EXPECT_EQ(0, KorvaEngine_Object_GetInstanceIdentifier(dead1, nullptr));
    EXPECT_EQ(hashBefore, KorvaEngine_Object_GetHashCode(dead1, nullptr));
    EXPECT_EQ(0, KorvaEngine_Object_GetNativeObjectPtr(dead1, nullptr));
    DestroyObjectHighLevel(live);
}

TEST(ApiCoreObjects, InstantiateChecksItsArgumentsPerOverload)
{
    GameObject* source = CreateGameObjectWithName("Source");
    KorvaEngine_Vector3 at{1.0f, 2.0f, 3.0f};
    KorvaEngine_Quaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
    auto* scriptable = reinterpret_cast<KorvaEngine_Object*>(tarvic::vm::Object::New(EngineClassNamed("ScriptableObject")));

    EXPECT_EQ("ArgumentException", RaisedBy([] { KorvaEngine_Object_Instantiate_Object(nullptr, nullptr); }).className);
    EXPECT_EQ("ArgumentException",
              RaisedBy([&] { KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion(scriptable, at, identity, nullptr); }).className);
    // With a null parent the managed check is skipped and the engine raises.
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { KorvaEngine_Object_Instantiate_Object_Transform_Boolean(nullptr, nullptr, true, nullptr); }).className);
    KorvaEngine_Object* clone = KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion(WrapperOf(*source), at, identity, nullptr);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Source(Clone)", Utf8(KorvaEngine_Object_get_name(clone, nullptr)));
    DestroyObjectHighLevel(reinterpret_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(clone))));
    DestroyObjectHighLevel(source);
}

TEST(ApiCoreObjects, FindObjectOfTypeWithANullTypeRaises)
{
    EXPECT_EQ("NullReferenceException", RaisedBy([] { KorvaEngine_Object_FindObjectOfType_Type(nullptr, nullptr); }).className);
}

// ---- Stack traces -------------------------------------------------------------------

TEST(ApiCoreTraces, PostprocessCleansFramesAndReducesSystemRuns)
{
    KorvaEngine_StackTraceUtility_SetProjectFolder(Text("TARVICTOBEIMPLEMENTED"), nullptr);
    const struct
    {
        const char* input; // null: a null string
        const char* expected;
    } cases[] = {
        {nullptr, ""},
        {"  \n \n\n", ""},
        {"at Test.A:Run()", "Test.A:Run()\n"},
        {"at Test.A:Run() in: C:TARVICTOBEIMPLEMENTED\\Assets\\A.cs:12", "Test.A:Run() (in C:/Assets/A.cs:12)\n"},
        {"System.Collections.Generic.List`1:A()\nSystem.Reflection.X:B()\nSystem.Threading.Y:C() (in f:1)\nTest.A:Run()",
         "System.Threading.Y:C()\nTest.A:Run()\n"},
        {"(wrapper managed-to-native) Test.A:Run()\nTest.B:Go()", "Test.B:Go()\n"},
        {"Test.A:Run()\n--- End of stack trace from previous location where exception was thrown ---\nTest.B:Go()", "Test.A:Run()\n"},
        {"Test.A:Run() [0x0001c] \n[internal]", "Test.A:Run() \n"},
    };
    for (const auto& c : cases)
    {
        System_String* input = c.input == nullptr ? nullptr : Text(c.input);
        EXPECT_EQ(c.expected, Utf8(KorvaEngine_StackTraceUtility_PostprocessStacktrace(input, true, nullptr)))
            << (c.input ? c.input : "null");
    }
}

TEST(ApiCoreTraces, ExceptionChainGivesTheInnermostMessageAndRethrowLines)
{
    auto make = [](const char* className, const char* message, System_Exception* inner)
    {
        TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), "System", className);
        auto* e = reinterpret_cast<System_Exception*>(tarvic::vm::Object::New(klass));
        System_Exception_ctor_String_Exception(e, Text(message), inner, nullptr);
        return e;
    };
    System_Exception* innermost = make("InvalidOperationException", "deep", nullptr);
    System_Exception* middle = make("Exception", "middle", innermost);
    System_Exception* outer = make("Exception", " ", middle);
    System_String* message = nullptr;
    System_String* trace = nullptr;
    KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal(reinterpret_cast<System_Object*>(outer), &message, &trace, nullptr);
    EXPECT_EQ("InvalidOperationException: deep", Utf8(message));
    // Never raised, so every stack text is empty: the innermost's, then each
    // rethrow line before its exception's own, outwards.
    EXPECT_EQ(0u, Utf8(trace).find("\nOuter exception: Exception: middle\n\nOuter exception: Exception\n\n")) << Utf8(trace);
    EXPECT_EQ(
        "ArgumentException",
        RaisedBy([&] { KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal(nullptr, &message, &trace, nullptr); }).className);
    EXPECT_EQ("ArgumentException", RaisedBy(
                                       [&]
                                       {
                                           KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal(
                                               reinterpret_cast<System_Object*>(Text("x")), &message, &trace, nullptr);
                                       })
                                       .className);
}

TEST(ApiCoreTraces, KorvaExceptionCarriesItsHResult)
{
    auto* e = reinterpret_cast<KorvaEngine_KorvaException*>(tarvic::vm::Object::New(EngineClassNamed("KorvaException")));
    KorvaEngine_KorvaException_ctor_String(e, Text("x"), nullptr);
    EXPECT_EQ(-2147467261, System_Exception_get_HResult(reinterpret_cast<System_Exception*>(e), nullptr));
}

// ---- Vectors, rotations, planes -------------------------------------------------------

TEST(ApiCoreValues, VectorEqualityHashesAndIndexers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KorvaEngine_Vector2 zero{0.0f, 0.0f};
    EXPECT_TRUE(KorvaEngine_Vector2_op_Equality(zero, KorvaEngine_Vector2{1e-6f, 0.0f}, nullptr));
    EXPECT_FALSE(KorvaEngine_Vector2_op_Equality(zero, KorvaEngine_Vector2{1e-5f, 0.0f}, nullptr));
    EXPECT_TRUE(KorvaEngine_Vector2_op_Inequality(zero, KorvaEngine_Vector2{1e-5f, 0.0f}, nullptr));

    const struct
    {
        KorvaEngine_Vector3 v;
        uint32_t hash;
    } hashes[] = {{{1, 0, 0}, 0x3F800000u}, {{0, 1, 0}, 0xFE000000u}, {{0, 0, -1}, 0xEFE00000u}};
    for (const auto& c : hashes)
    {
        KorvaEngine_Vector3 v = c.v;
        EXPECT_EQ(int32_t(c.hash), KorvaEngine_Vector3_GetHashCode(&v, nullptr));
    }

    KorvaEngine_Vector3 withNaN{nan, 0.0f, 0.0f};
    EXPECT_FALSE(KorvaEngine_Vector3_op_Equality(withNaN, withNaN, nullptr));
    EXPECT_FALSE(KorvaEngine_Vector3_op_Inequality(withNaN, withNaN, nullptr));
    TarvicObject* boxed = tarvic::vm::Object::Box(EngineClassNamed("Vector3"), &withNaN);
    EXPECT_TRUE(KorvaEngine_Vector3_Equals(&withNaN, reinterpret_cast<System_Object*>(boxed), nullptr));
    KorvaEngine_Vector2 flat{nan, 0.0f};
    TarvicObject* boxed2 = tarvic::vm::Object::Box(EngineClassNamed("Vector2"), &flat);
    EXPECT_FALSE(KorvaEngine_Vector3_Equals(&withNaN, reinterpret_cast<System_Object*>(boxed2), nullptr));

    KorvaEngine_Vector3 v{1, 2, 3};
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { KorvaEngine_Vector3_get_Item(&v, 3, nullptr); }).className);
    KorvaEngine_Vector4 w{1, 2, 3, 4};
    EXPECT_EQ(4.0f, KorvaEngine_Vector4_get_Item(&w, 3, nullptr));

    const struct
    {
        KorvaEngine_Vector3 in;
        KorvaEngine_Vector3 out;
    } normals[] = {{{1e-6f, 0, 0}, {0, 0, 0}}, {{2e-5f, 0, 0}, {1, 0, 0}}, {{nan, 0, 0}, {0, 0, 0}}};
    for (const auto& c : normals)
    {
        const KorvaEngine_Vector3 got = KorvaEngine_Vector3_Normalize(c.in, nullptr);
        EXPECT_EQ(0, std::memcmp(&got, &c.out, sizeof got)) << c.in.x;
    }
    KorvaEngine_Vector3 a{0, 0, 0};
    KorvaEngine_Vector3 b{2, 4, 6};
    const KorvaEngine_Vector3 past = KorvaEngine_Vector3_Lerp(a, b, 2.0f, nullptr);
    EXPECT_EQ(0, std::memcmp(&past, &b, sizeof b));
}

TEST(ApiCoreValues, EulerWrapQuaternionSignsPlaneRaysAndRandomRanges)
{
    const struct
    {
        float in;
        float out;
    } wraps[] = {{-0.01f, 359.99f}, {360.0f, 0.0f}, {359.995f, 359.995f - 360.0f}, {-0.001f, -0.001f}, {0.0f, 0.0f}, {359.99f, 359.99f}};
    for (const auto& c : wraps)
    {
        const KorvaEngine_Vector3 got = KorvaEngine_Quaternion_NormalizeEulerDegrees(KorvaEngine_Vector3{c.in, c.in, c.in}, nullptr);
        EXPECT_EQ(c.out, got.x) << c.in;
        EXPECT_EQ(c.out, got.z) << c.in;
    }
    KorvaEngine_Quaternion q{0.0f, 0.0f, 0.70710677f, 0.70710677f};
    KorvaEngine_Quaternion minus{-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(-1.0f, KorvaEngine_Quaternion_Dot(q, minus, nullptr), 1e-6f);
    EXPECT_TRUE(KorvaEngine_Quaternion_op_Inequality(q, minus, nullptr));
    EXPECT_FALSE(KorvaEngine_Quaternion_op_Inequality(q, q, nullptr));

    KorvaEngine_Plane ground{};
    KorvaEngine_Plane_ctor(&ground, KorvaEngine_Vector3{0, 2, 0}, KorvaEngine_Vector3{0, 0, 0}, nullptr);
    const struct
    {
        KorvaEngine_Vector3 origin;
        KorvaEngine_Vector3 direction;
        bool hit;
        float enter;
    } rays[] = {
        {{0, 5, 0}, {1, 0, 0}, false, 0.0f},  // parallel
        {{0, 5, 0}, {0, 1, 0}, false, -5.0f}, // plane behind
        {{0, 5, 0}, {0, -1, 0}, true, 5.0f},
    };
    for (const auto& c : rays)
    {
        KorvaEngine_Ray ray{};
        KorvaEngine_Ray_ctor(&ray, c.origin, c.direction, nullptr);
        float enter = 42.0f;
        EXPECT_EQ(c.hit, KorvaEngine_Plane_Raycast(&ground, ray, &enter, nullptr)) << c.direction.y;
        EXPECT_EQ(c.enter, enter) << c.direction.y;
    }
    KorvaEngine_Ray still{};
    KorvaEngine_Ray_ctor(&still, KorvaEngine_Vector3{1, 2, 3}, KorvaEngine_Vector3{0, 0, 0}, nullptr);
    EXPECT_EQ(2.0f, KorvaEngine_Ray_GetPoint(&still, 10.0f, nullptr).y);

    EXPECT_EQ(5, KorvaEngine_Random_Range_Int32_Int32(5, 5, nullptr));
    for (int i = 0; i < 20; ++i)
    {
        const int32_t value = KorvaEngine_Random_Range_Int32_Int32(5, 2, nullptr);
        EXPECT_TRUE(value >= 3 && value <= 5) << value;
    }
}

// ---- Rectangles ---------------------------------------------------------------------

TEST(ApiCoreValues, RectContainsOverlapsAndNaN)
{
    KorvaEngine_Rect r{0, 0, 3, 5};
    EXPECT_FALSE(KorvaEngine_Rect_Contains_Vector2(&r, KorvaEngine_Vector2{3, 0}, nullptr));
    EXPECT_TRUE(KorvaEngine_Rect_Contains_Vector2(&r, KorvaEngine_Vector2{0, 0}, nullptr));
    KorvaEngine_Rect inverted{5, 0, -10, 2};
    EXPECT_FALSE(KorvaEngine_Rect_Contains_Vector2(&inverted, KorvaEngine_Vector2{0, 1}, nullptr));
    KorvaEngine_Rect small{-3, 0, 2, 2};
    EXPECT_FALSE(KorvaEngine_Rect_Overlaps_Rect_Boolean(&inverted, small, false, nullptr));
    EXPECT_TRUE(KorvaEngine_Rect_Overlaps_Rect_Boolean(&inverted, small, true, nullptr));
    KorvaEngine_Rect_set_xMin(&r, 10.0f, nullptr);
    EXPECT_EQ(-7.0f, r.m_Width);
    EXPECT_EQ(7.0f, KorvaEngine_Rect_SortedMinMax(r, nullptr).m_Width);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    KorvaEngine_Rect a{nan, 0, 1, 1};
    EXPECT_FALSE(KorvaEngine_Rect_op_Equality(a, a, nullptr));
    TarvicObject* boxed = tarvic::vm::Object::Box(EngineClassNamed("Rect"), &a);
    EXPECT_TRUE(KorvaEngine_Rect_Equals(&a, reinterpret_cast<System_Object*>(boxed), nullptr));
}

} // namespace
