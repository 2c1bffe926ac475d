/*
 * Writes and reads the script fields of one managed object per call, for the plain, byte-swapped
 * and converting reads. A subject number picks the class: NewSubject allocates the object, Fill
 * gives it values, and ScriptFields passes it to whichever transfer is running. Seeds are written
 * through a block cache and flattened to bytes; inputs are cut into blocks and read back into a
 * new object. Native styles and curves live in a NativeValues on the caller's stack, which must
 * outlive the transfer. The write and read functions start the shared runtime themselves, and it
 * runs until StopScriptFieldFuzzing.
 */
#include "Runtime/Mono/Fuzz/ScriptFieldFuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/Fuzz/ScriptFieldFuzzRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/IMGUI.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Small enough that a longer object crosses block borders while it is read: 600 bytes lie in
// blocks starting at 0, 256 and 512. BlockSource and the readers must use the same size.
constexpr uint64_t kBlockSize = 256;

using ScriptFieldFuzz::EngineClass;
using ScriptFieldFuzz::EventSystemsClass;
using ScriptFieldFuzz::FixtureClass;
using ScriptFieldFuzz::SetField;
using ScriptFieldFuzz::Wrapper;

// The lambda runs when the class is asked for, not when this object is made, so the lookup finds a
// started manager. The runtime is given a pointer to this object, which therefore has to be
// static.
ScriptFieldFuzz::StyleClassIMGUI s_IMGUI([] { return EngineClass("GUIStyle"); });

// Gives the short name only; NewSubject decides the assembly and namespace it is looked up in. The
// curve subject has no case of its own and takes the default, so a new subject without a case
// would silently become OneCurve.
const char* SubjectClassName(ScriptFieldFuzzSubject subject)
{
    switch (subject)
    {
    case kScriptFieldFuzzEverything:
        return "Everything";
    case kScriptFieldFuzzStyle:
        return "OneStyle";
    case kScriptFieldFuzzEmptyElements:
        return "EmptyList";
    case kScriptFieldFuzzSkin:
        return "GUISkin";
    case kScriptFieldFuzzEventSystem:
        return "EventSystem";
    case kScriptFieldFuzzStandaloneModule:
        return "StandaloneInputModule";
    case kScriptFieldFuzzTouchModule:
        return "TouchInputModule";
    case kScriptFieldFuzzPhysicsRaycaster:
        return "PhysicsRaycaster";
    case kScriptFieldFuzzPhysics2DRaycaster:
        return "Physics2DRaycaster";
    case kScriptFieldFuzzEventTrigger:
        return "EventTrigger";
    case kScriptFieldFuzzGraphicRaycaster:
        return "GraphicRaycaster";
    case kScriptFieldFuzzQuadGraphic:
        return "QuadGraphic";
    case kScriptFieldFuzzLegacyQuadGraphic:
        return "LegacyQuadGraphic";
    case kScriptFieldFuzzImage:
        return "Image";
    case kScriptFieldFuzzHorizontalLayoutGroup:
        return "HorizontalLayoutGroup";
    case kScriptFieldFuzzVerticalLayoutGroup:
        return "VerticalLayoutGroup";
    case kScriptFieldFuzzGridLayoutGroup:
        return "GridLayoutGroup";
    case kScriptFieldFuzzLayoutElement:
        return "LayoutElement";
    case kScriptFieldFuzzContentSizeFitter:
        return "ContentSizeFitter";
    case kScriptFieldFuzzAspectRatioFitter:
        return "AspectRatioFitter";
    case kScriptFieldFuzzCanvasScaler:
        return "CanvasScaler";
    case kScriptFieldFuzzText:
        return "Text";
    case kScriptFieldFuzzMask:
        return "Mask";
    case kScriptFieldFuzzRectMask:
        return "RectMask2D";
    case kScriptFieldFuzzRawImage:
        return "RawImage";
    case kScriptFieldFuzzShadow:
        return "Shadow";
    case kScriptFieldFuzzOutline:
        return "Outline";
    case kScriptFieldFuzzPositionAsUV1:
        return "PositionAsUV1";
    case kScriptFieldFuzzSelectable:
        return "Selectable";
    case kScriptFieldFuzzButton:
        return "Button";
    case kScriptFieldFuzzToggle:
        return "Toggle";
    case kScriptFieldFuzzSlider:
        return "Slider";
    case kScriptFieldFuzzScrollbar:
        return "Scrollbar";
    case kScriptFieldFuzzScrollRect:
        return "ScrollRect";
    case kScriptFieldFuzzDropdown:
        return "Dropdown";
    default:
        return "OneCurve";
    }
}

// The skin's style fields in their order.
const char* const kSkinStyleFields[] = {"m_box",
                                        "m_button",
                                        "m_toggle",
                                        "m_label",
                                        "m_textField",
                                        "m_textArea",
                                        "m_window",
                                        "m_horizontalSlider",
                                        "m_horizontalSliderThumb",
                                        "m_verticalSlider",
                                        "m_verticalSliderThumb",
                                        "m_horizontalScrollbar",
                                        "m_horizontalScrollbarThumb",
                                        "m_horizontalScrollbarLeftButton",
                                        "m_horizontalScrollbarRightButton",
                                        "m_verticalScrollbar",
                                        "m_verticalScrollbarThumb",
                                        "m_verticalScrollbarUpButton",
                                        "m_verticalScrollbarDownButton",
                                        "m_ScrollView"};

// Copies the reference out of the object's memory. A null field comes back as null, while a name
// the class does not have aborts in FieldAddress.
ScriptingObjectPtr ReadObjectField(ScriptingObjectPtr object, const char* name)
{
    ScriptingObjectPtr value = nullptr;
    std::memcpy(&value, ScriptFieldFuzz::FieldAddress(object, name), sizeof(value));
    return value;
}

// The styles a read made own records that only their finalizers free: they
// are freed here, at the end of the input, so that the leak check sees none.
void ReleaseReadStyle(ScriptingObjectPtr style)
{
    // Slots of a skin that the read left empty arrive here as null.
    if (style == nullptr)
        return;
    // Cleanup is called by hand because nothing else would free the record before the input ends.
    // A missing method aborts, as going on would show up as a leak in every skin input.
    ScriptingMethodPtr cleanup = FindScriptingMethodInHierarchy(EngineClass("GUIStyle"), "Cleanup", kScriptingSearchInstanceOnly);
    if (!cleanup)
        abort();
    ScriptingInvocation call(style, cleanup);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

// Frees the twenty named slots, then the custom styles. The array is null when the read never set
// it, and its elements may be null too; both cases are passed over.
void ReleaseReadSkin(ScriptingObjectPtr skin)
{
    for (const char* field : kSkinStyleFields)
        ReleaseReadStyle(ReadObjectField(skin, field));
    if (auto custom = reinterpret_cast<ScriptingArrayPtr>(ReadObjectField(skin, "m_CustomStyles")))
    {
        for (uint32_t i = 0; i < GetScriptingArraySize(custom); ++i)
            ReleaseReadStyle(GetScriptingArrayObjectElement(custom, static_cast<int32_t>(i)));
    }
}

// The native values a subject's wrappers point at, alive for one write or read.
struct NativeValues
{
    // Used by the style subject alone: NewSubject wraps it and Fill sets its values.
    GUIStyleRecord style;
    // Wrapped for the curve subject, whose keys Fill adds.
    AnimationCurve curve;
    // Used only when a skin is filled: element 0 backs its box slot and element 1 its one custom
    // style.
    GUIStyleRecord skinStyles[2];
};

// Makes the subject's object with memory allocated but no constructor run, so fields not set here
// or in Fill keep the zeros of a new allocation. The wrappers point into `values`, which must
// therefore live as long as the object is used.
ScriptingObjectPtr NewSubject(ScriptFieldFuzzSubject subject, NativeValues& values)
{
    // A range test on the enum's order: every subject from EventSystem to EventTrigger must be a
    // class of the event systems namespace, and a subject put between them is looked up there too.
    const bool library = subject >= kScriptFieldFuzzEventSystem && subject <= kScriptFieldFuzzEventTrigger;
    ScriptingClassPtr klass = nullptr;
    // The order of the tests matters little, but the enum's order does: everything from Image
    // upward is taken from the KorvaEngine.UI namespace, so a subject of another assembly added at
    // the end needs its own test before that one. What no test catches is a fixture class.
    if (subject == kScriptFieldFuzzSkin)
        klass = EngineClass(SubjectClassName(subject));
    else if (subject == kScriptFieldFuzzGraphicRaycaster || subject >= kScriptFieldFuzzImage)
        klass = ScriptFieldFuzz::ProgramClass("KorvaEngine.UI.dll", "KorvaEngine.UI", SubjectClassName(subject));
    else if (subject == kScriptFieldFuzzQuadGraphic || subject == kScriptFieldFuzzLegacyQuadGraphic)
        klass = ScriptFieldFuzz::ProgramClass("UIFixtures.dll", "Test", SubjectClassName(subject));
    else
        klass = library ? EventSystemsClass(SubjectClassName(subject)) : FixtureClass(SubjectClassName(subject));
    // Allocation alone does not run the managed constructor; where one is needed, as for lists and
    // settings, Fill invokes it by name.
    ScriptingObjectPtr object = scripting_object_new(klass);
    // Style and curve get their wrappers even when the object is not filled, so their field is
    // never null for the write or the read.
    if (subject == kScriptFieldFuzzStyle)
        SetField(object, "style", Wrapper(EngineClass("GUIStyle"), &values.style));
    else if (subject == kScriptFieldFuzzCurve)
        SetField(object, "curve", Wrapper(EngineClass("AnimationCurve"), &values.curve));
    return object;
}

// Sets a chosen part of the subject's fields and leaves the rest as NewSubject made them. SetField
// copies as many bytes as the value's C++ type has, so each value must be exactly as wide as its
// field: hence the int32_t casts and the f suffixes. A renamed field aborts in FieldAddress.
void Fill(ScriptFieldFuzzSubject subject, ScriptingObjectPtr object, NativeValues& values)
{
    switch (subject)
    {
    case kScriptFieldFuzzEverything:
    {
        SetField(object, "flag", true);
        SetField(object, "number", int32_t(-7));
        // 1099511627776, a value that does not fit in 32 bits, so a cut to the lower half would
        // give zero.
        SetField(object, "big", int64_t(1) << 40);
        SetField(object, "ratio", 2.5f);
        SetField(object, "title", scripting_string_new_wrapper("Ada"));
        // An array of references, so its elements are pointer-sized; the array of floats below
        // stores its values in place and takes sizeof(float).
        ScriptingArrayPtr names =
            scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "String"), sizeof(void*), 2);
        SetScriptingArrayObjectElement(names, 0, reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper("a")));
        SetScriptingArrayObjectElement(names, 1, reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper("bc")));
        SetField(object, "names", names);
        ScriptingArrayPtr weights =
            scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "Single"), sizeof(float), 3);
        // The weights become 0, 0.5 and 1.
        for (int32_t i = 0; i < 3; ++i)
            *static_cast<float*>(GetScriptingArrayElementPtr(weights, i, sizeof(float))) = 0.5f * float(i);
        SetField(object, "weights", weights);
        // The nested object is only allocated, so its own fields are written as zeros.
        SetField(object, "stats", scripting_object_new(FixtureClass("Stats")));
        break;
    }
    case kScriptFieldFuzzStyle:
        // The object needs no further touch: its wrapper already points at this record, and the
        // transfer sees what is set here.
        values.style.name = "button";
        values.style.fontSize = 14;
        values.style.rectOffsets[2].top = 3;
        break;
    case kScriptFieldFuzzSkin:
    {
        // A box slot, one custom style "Fancy" and settings of a new skin;
        // the other slots stay null and are written as new styles.
        values.skinStyles[0].name = "box";
        values.skinStyles[0].rectOffsets[1].left = 2;
        values.skinStyles[1].name = "Fancy";
        values.skinStyles[1].fixedHeight = 12.0f;
        // The wrapper holds the address of the record in `values`, so the name and offset set
        // above are what gets written.
        SetField(object, "m_box", Wrapper(EngineClass("GUIStyle"), &values.skinStyles[0]));
        ScriptingArrayPtr custom = scripting_array_new(EngineClass("GUIStyle"), sizeof(void*), 1);
        SetScriptingArrayObjectElement(custom, 0, Wrapper(EngineClass("GUIStyle"), &values.skinStyles[1]));
        SetField(object, "m_CustomStyles", custom);
        ScriptingObjectPtr settings = scripting_object_new(EngineClass("GUISettings"));
        // The settings' constructor has to be invoked explicitly to give them the values of a new
        // skin.
        ScriptingMethodPtr construct = FindScriptingMethodInHierarchy(EngineClass("GUISettings"), ".ctor", kScriptingSearchInstanceOnly);
        if (!construct)
            abort();
        ScriptingInvocation call(settings, construct);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        SetField(object, "m_Settings", settings);
        break;
    }
    case kScriptFieldFuzzEventSystem:
        SetField(object, "m_sendNavigationEvents", true);
        SetField(object, "m_DragThreshold", int32_t(5));
        break;
    case kScriptFieldFuzzStandaloneModule:
        SetField(object, "m_HorizontalAxis", scripting_string_new_wrapper("Horizontal"));
        SetField(object, "m_VerticalAxis", scripting_string_new_wrapper("Vertical"));
        SetField(object, "m_SubmitButton", scripting_string_new_wrapper("Submit"));
        SetField(object, "m_CancelButton", scripting_string_new_wrapper("Cancel"));
        SetField(object, "m_InputActionsPerSecond", 10.0f);
        SetField(object, "m_RepeatDelay", 0.5f);
        SetField(object, "m_ForceModuleActive", true);
        break;
    case kScriptFieldFuzzTouchModule:
        SetField(object, "m_ForceModuleActive", true);
        break;
    case kScriptFieldFuzzPhysicsRaycaster:
    case kScriptFieldFuzzPhysics2DRaycaster:
        SetField(object, "m_EventMask", int32_t(-1));
        break;
    case kScriptFieldFuzzEventTrigger:
    {
        // Two entries, pointer down and click, each with an empty event.
        ScriptingClassPtr entryClass = nullptr;
        // Entry is declared inside EventTrigger, so it is searched for among the nested types by
        // its short name.
        std::vector<ScriptingClassPtr> nested;
        GetScriptingClassNestedTypes(EventSystemsClass("EventTrigger"), nested);
        for (ScriptingClassPtr candidate : nested)
            if (std::strcmp(scripting_class_get_name(candidate), "Entry") == 0)
                entryClass = candidate;
        if (entryClass == nullptr)
            abort();
        // The list's class is taken from the declared type of m_Delegates, which yields the exact
        // generic instance without having to spell its name.
        ScriptingClassPtr listClass = scripting_class_from_type(
            scripting_field_get_type(scripting_class_get_field_from_name(EventSystemsClass("EventTrigger"), "m_Delegates")));
        ScriptingObjectPtr list = scripting_object_new(listClass);
        ScriptingMethodPtr construct = FindScriptingMethodInHierarchy(listClass, ".ctor", kScriptingSearchInstanceOnly);
        ScriptingMethodPtr add = FindScriptingMethodInHierarchy(listClass, "Add", kScriptingSearchInstanceOnly);
        ScriptingMethodPtr entryConstruct = FindScriptingMethodInHierarchy(entryClass, ".ctor", kScriptingSearchInstanceOnly);
        // All three methods are checked together before the first call, as an empty method could
        // not be invoked.
        if (!construct || !add || !entryConstruct)
            abort();
        ScriptingExceptionPtr exception = nullptr;
        // The list must be constructed before Add is called, since its allocation alone leaves the
        // inner storage null.
        ScriptingInvocation(list, construct).Invoke(&exception);
        for (int32_t id : {2, 4})
        {
            ScriptingObjectPtr entry = scripting_object_new(entryClass);
            ScriptingInvocation(entry, entryConstruct).Invoke(&exception);
            SetField(entry, "eventID", id);
            // A new invocation for each entry, so that every Add call carries exactly one
            // argument.
            ScriptingInvocation call(list, add);
            call.AddObject(entry);
            call.Invoke(&exception);
        }
        // Stored last, once the list holds both entries.
        SetField(object, "m_Delegates", list);
        break;
    }
    case kScriptFieldFuzzGraphicRaycaster:
        SetField(object, "m_IgnoreReversedGraphics", false);
        SetField(object, "m_BlockingObjects", int32_t(3));
        SetField(object, "m_BlockingMask", int32_t(5));
        break;
    case kScriptFieldFuzzQuadGraphic:
    case kScriptFieldFuzzLegacyQuadGraphic:
    {
        // The four floats are copied as one run of 16 bytes, so the field must be laid out as four
        // consecutive floats.
        const float color[4] = {0.25f, 0.5f, 0.75f, 0.5f};
        std::memcpy(ScriptFieldFuzz::FieldAddress(object, "m_Color"), color, sizeof(color));
        SetField(object, "m_RaycastTarget", false);
        break;
    }
    case kScriptFieldFuzzImage:
        SetField(object, "m_Type", int32_t(3));
        SetField(object, "m_FillMethod", int32_t(9));
        SetField(object, "m_FillOrigin", int32_t(7));
        SetField(object, "m_FillAmount", 2.5f);
        break;
    case kScriptFieldFuzzHorizontalLayoutGroup:
    case kScriptFieldFuzzVerticalLayoutGroup:
        SetField(object, "m_ChildAlignment", int32_t(4));
        SetField(object, "m_Spacing", 5.0f);
        break;
    case kScriptFieldFuzzGridLayoutGroup:
    {
        // A cell without any size, together with a constraint count of zero below: the values a
        // layout would divide by or count with are all zero.
        const float cell[2] = {0.0f, 0.0f};
        std::memcpy(ScriptFieldFuzz::FieldAddress(object, "m_CellSize"), cell, sizeof(cell));
        SetField(object, "m_Constraint", int32_t(1));
        SetField(object, "m_ConstraintCount", int32_t(0));
        break;
    }
    case kScriptFieldFuzzLayoutElement:
        SetField(object, "m_IgnoreLayout", true);
        SetField(object, "m_PreferredWidth", 120.0f);
        break;
    case kScriptFieldFuzzContentSizeFitter:
        SetField(object, "m_HorizontalFit", int32_t(2));
        break;
    case kScriptFieldFuzzAspectRatioFitter:
        SetField(object, "m_AspectMode", int32_t(3));
        SetField(object, "m_AspectRatio", 0.0f);
        break;
    case kScriptFieldFuzzCanvasScaler:
    {
        // The zero resolution and the zero sprite density below are stored as they are, since
        // writing to the field's memory passes by any managed property setter.
        const float reference[2] = {0.0f, 0.0f};
        std::memcpy(ScriptFieldFuzz::FieldAddress(object, "m_ReferenceResolution"), reference, sizeof(reference));
        SetField(object, "m_UiScaleMode", int32_t(1));
        SetField(object, "m_MatchWidthOrHeight", 0.5f);
        SetField(object, "m_DefaultSpriteDPI", 0.0f);
        break;
    }
    case kScriptFieldFuzzText:
    {
        // Sizes that loading clamps, and no font.
        ScriptingObjectPtr fontData =
            scripting_object_new(ScriptFieldFuzz::ProgramClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "FontData"));
        // The three sizes contradict one another: 400 is below the minimum of 500, and the maximum
        // of -2 is below both.
        SetField(fontData, "m_FontSize", int32_t(400));
        SetField(fontData, "m_MinSize", int32_t(500));
        SetField(fontData, "m_MaxSize", int32_t(-2));
        SetField(fontData, "m_Alignment", int32_t(4));
        SetField(fontData, "m_RichText", true);
        SetField(fontData, "m_LineSpacing", 1.5f);
        SetField(object, "m_FontData", fontData);
        SetField(object, "m_Text", scripting_string_new_wrapper("Level 01"));
        break;
    }
    case kScriptFieldFuzzMask:
        SetField(object, "m_ShowMaskGraphic", false);
        break;
    case kScriptFieldFuzzRawImage:
    {
        // The rectangle is copied as four consecutive floats, 16 bytes in all.
        const float uvRect[4] = {0.0f, 0.0f, 2.0f, 2.0f};
        std::memcpy(ScriptFieldFuzz::FieldAddress(object, "m_UVRect"), uvRect, sizeof(uvRect));
        break;
    }
    case kScriptFieldFuzzShadow:
    case kScriptFieldFuzzOutline:
    {
        // Color and distance are runs of four and two floats; the distance is far larger than an
        // offset of a few units, with a different sign on each axis.
        const float color[4] = {0.0f, 0.0f, 0.0f, 0.5f};
        const float distance[2] = {1000.0f, -2000.0f};
        std::memcpy(ScriptFieldFuzz::FieldAddress(object, "m_EffectColor"), color, sizeof(color));
        std::memcpy(ScriptFieldFuzz::FieldAddress(object, "m_EffectDistance"), distance, sizeof(distance));
        SetField(object, "m_UseGraphicAlpha", true);
        break;
    }
    // Nothing is set for these two, so their filled seed has the same content as that of a new
    // object.
    case kScriptFieldFuzzRectMask:
    case kScriptFieldFuzzPositionAsUV1:
        break;
    case kScriptFieldFuzzSelectable:
    case kScriptFieldFuzzButton:
    case kScriptFieldFuzzToggle:
    {
        // Navigation: the mode, then its four targets.
        SetField(object, "m_Navigation", int32_t(4));
        SetField(object, "m_Transition", int32_t(2));
        // The field is addressed as a flat run of floats. Elements 0 to 15 stay untouched; 16 and
        // 17 lie at byte offsets 64 and 68, so the field must be at least 72 bytes long.
        auto* colors = static_cast<float*>(ScriptFieldFuzz::FieldAddress(object, "m_Colors"));
        colors[16] = 5.0f;
        colors[17] = 0.0f;
        SetField(object, "m_Interactable", false);
        // The case is shared, but only the toggle gets m_IsOn: FieldAddress aborts on a class
        // without the field.
        if (subject == kScriptFieldFuzzToggle)
            SetField(object, "m_IsOn", true);
        break;
    }
    case kScriptFieldFuzzSlider:
        SetField(object, "m_Direction", int32_t(3));
        // The range is upside down, from 5 to -5, and the value of 2.5 is a fraction although
        // whole numbers are asked for.
        SetField(object, "m_MinValue", 5.0f);
        SetField(object, "m_MaxValue", -5.0f);
        SetField(object, "m_WholeNumbers", true);
        SetField(object, "m_Value", 2.5f);
        break;
    case kScriptFieldFuzzScrollbar:
        SetField(object, "m_Direction", int32_t(1));
        // Value and size are set to -1 and 2, on either side of the span from 0 to 1.
        SetField(object, "m_Value", -1.0f);
        SetField(object, "m_Size", 2.0f);
        SetField(object, "m_NumberOfSteps", int32_t(11));
        break;
    case kScriptFieldFuzzScrollRect:
        SetField(object, "m_MovementType", int32_t(2));
        SetField(object, "m_Elasticity", 0.0f);
        SetField(object, "m_DecelerationRate", 0.0f);
        SetField(object, "m_ScrollSensitivity", -1.0f);
        SetField(object, "m_VerticalScrollbarVisibility", int32_t(2));
        SetField(object, "m_HorizontalScrollbarSpacing", -4.0f);
        break;
    case kScriptFieldFuzzDropdown:
    {
        // The option classes are nested in Dropdown, so they are found by walking its nested
        // types.
        std::vector<ScriptingClassPtr> nested;
        GetScriptingClassNestedTypes(scripting_object_get_class(object), nested);
        ScriptingClassPtr listClass = nullptr, optionClass = nullptr;
        for (ScriptingClassPtr klass : nested)
        {
            // The whole name is compared, which keeps OptionData and OptionDataList apart although
            // one begins with the other.
            if (std::strcmp(scripting_class_get_name(klass), "OptionDataList") == 0)
                listClass = klass;
            else if (std::strcmp(scripting_class_get_name(klass), "OptionData") == 0)
                optionClass = klass;
        }
        if (listClass == nullptr || optionClass == nullptr)
            abort();
        ScriptingObjectPtr options = scripting_object_new(listClass);
        ScriptingMethodPtr construct = FindScriptingMethodInHierarchy(listClass, ".ctor", kScriptingSearchInstanceOnly);
        if (!construct)
            abort();
        // The constructor has to run first: it makes the inner list that is read from m_Options
        // just below.
        ScriptingInvocation call(options, construct);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        // The inner list is fetched from the constructed object, and Add is then looked up on the
        // list's actual class.
        ScriptingObjectPtr list = *static_cast<ScriptingObjectPtr*>(ScriptFieldFuzz::FieldAddress(options, "m_Options"));
        ScriptingMethodPtr add = FindScriptingMethodInHierarchy(scripting_object_get_class(list), "Add", kScriptingSearchInstanceOnly);
        if (!add)
            abort();
        // One option with a text and one whose text stays null. The cast gives both elements the
        // same type, which the braced list needs for its type to be deduced.
        for (const char* text : {"Red", static_cast<const char*>(nullptr)})
        {
            ScriptingObjectPtr option = scripting_object_new(optionClass);
            if (text != nullptr)
                SetField(option, "m_Text", scripting_string_new_wrapper(text));
            ScriptingInvocation append(list, add);
            append.AddObject(option);
            append.Invoke(&exception);
        }
        SetField(object, "m_Options", options);
        // With two options the valid indexes are 0 and 1, so 9 points past the end.
        SetField(object, "m_Value", int32_t(9));
        // The template is a bare managed object: it is allocated without a constructor and nothing
        // here ties it to a native transform.
        SetField(object, "m_Template", scripting_object_new(EngineClass("RectTransform")));
        break;
    }
    case kScriptFieldFuzzEmptyElements:
    {
        // The array gets three separate objects of the class Empty, so its count is carried by the
        // array and not by any element left null.
        ScriptingClassPtr empty = FixtureClass("Empty");
        ScriptingArrayPtr items = scripting_array_new(empty, sizeof(void*), 3);
        for (int32_t i = 0; i < 3; ++i)
            SetScriptingArrayObjectElement(items, i, scripting_object_new(empty));
        SetField(object, "items", items);
        break;
    }
    // The curve subject, which has no case above. NewSubject has already wrapped values.curve, so
    // keys added to it now are part of the object.
    default:
        values.curve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        values.curve.AddKey(AnimationCurve::Keyframe(1.0f, 3.0f));
        break;
    }
}

// The script fields of one object, as a transfer visits them.
struct ScriptFields
{
    // A plain managed reference held on the native stack; the struct is used within the function
    // that made the object and does not keep it longer.
    ScriptingObjectPtr instance;

    // Writing, plain reading and converting reading all come through here, so they visit the
    // fields in the same order. The fields come from the instance's runtime class, not from the
    // subject number.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptObject(transfer, instance, scripting_object_get_class(instance), nullptr);
    }
};
} // namespace

// Called at the head of each write and read below, so no caller has to start the runtime first;
// once it runs, the call returns at once.
void StartScriptFieldFuzzing()
{
    // Static because the runtime keeps the pointer to its arguments beyond this call.
    static const char* const kArguments[] = {"ScriptFieldReadFuzzer"};
    ScriptFieldFuzz::StartRuntime(kArguments, &s_IMGUI);
}

// Does nothing when the runtime was never started, as when no input got as far as a read.
void StopScriptFieldFuzzing()
{
    ScriptFieldFuzz::StopRuntime();
}

namespace
{
// The subject's script fields under a "Base" root.
void BuildSubjectTree(ScriptingObjectPtr object, TypeTree& tree)
{
    // The root's type name is that of the object's class. The converting read opens a root of the
    // same name and type, so the two places must be changed together.
    ScriptingClassPtr klass = scripting_object_get_class(object);
    TypeTreeBuildTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, 0);
    TransferScriptObject(transfer, object, klass, nullptr);
    transfer.EndTransfer();
}

// The bytes in blocks of kBlockSize, as a file cache hands them out.
struct BlockSource
{
    // Takes the bytes over and then points into them. The order of the members matters, as bytes
    // must be in place before blocks are taken from it.
    explicit BlockSource(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        // The second condition gives empty data one block entry as well, so the list is never
        // empty. For 600 bytes the entries are at 0, 256 and 512, the last with 88 bytes left in
        // it.
        for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
            blocks.push_back(bytes.data() + at);
    }
    // Must not grow or be reassigned after construction: the pointers in blocks would be left
    // dangling. Copying the struct would likewise leave the copy's blocks pointing into the first
    // one's bytes.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
};

using ScriptFieldFuzz::ClearJournal;
} // namespace

// Writes one object into a block cache and returns its bytes as one flat vector. With `swapped`
// they are turned into the other byte order afterwards; the write itself is the same.
std::vector<uint8_t> WriteScriptFieldFuzzSeed(ScriptFieldFuzzSubject subject, bool filled, bool swapped)
{
    StartScriptFieldFuzzing();
    // Declared ahead of the object and kept to the end of the function, because the write and the
    // tree both follow the wrappers into it.
    NativeValues values;
    ScriptingObjectPtr object = NewSubject(subject, values);
    if (filled)
        Fill(subject, object, values);
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer transfer;
    transfer.SetFlagsAndTarget(0, StreamWriteTransfer::kUnknownTarget);
    transfer.GetCachedWriter().InitWrite(memory);
    ScriptFields fields{object};
    fields.Transfer(transfer);
    // The writer is completed before the length is asked for, so that bytes still held in its
    // cache are counted.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(memory.GetFileLength());
    // The written bytes lie in separate blocks, so they are read back through the cache's own
    // block size, which need not be kBlockSize.
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    // Without this test an object that writes nothing would ask for a read of zero bytes into an
    // empty vector.
    if (!bytes.empty())
        ReadFileCache(source, bytes.data(), 0, bytes.size());
    if (swapped)
    {
        // The stream holds no types, so the swap takes the width of each value from a tree built
        // of the very object that was written. A tree that does not fit the bytes aborts instead
        // of giving a broken seed.
        TypeTree tree;
        BuildSubjectTree(object, tree);
        if (!SwapObjectBytes(tree, bytes, true))
            abort();
    }
    return bytes;
}

// Joins a subject's type tree with its stored bytes, in the form that
// ReadScriptFieldConvertingFuzzInput takes apart.
std::vector<uint8_t> WriteScriptFieldConvertingFuzzSeed(ScriptFieldFuzzSubject subject, bool filled)
{
    const std::vector<uint8_t> bytes = WriteScriptFieldFuzzSeed(subject, filled);
    NativeValues values;
    // The object written by the call above was local to it, so an equal one is made and filled
    // again for the tree.
    ScriptingObjectPtr object = NewSubject(subject, values);
    if (filled)
        Fill(subject, object, values);
    TypeTree tree;
    BuildSubjectTree(object, tree);
    dynamic_array<uint8_t> blob(MemLabel::TypeTree);
    tree.WriteBlob(blob);
    const uint32_t blobSize = static_cast<uint32_t>(blob.size());
    // The blob's size in the machine's byte order, the blob, the stored bytes;
    // copied into place, as g++ 12 sees a false bound in a growing insert here.
    std::vector<uint8_t> input(sizeof(blobSize) + blob.size() + bytes.size());
    // With a tree of 100 bytes and an object of 40 the input is 144 bytes long: the size at 0, the
    // tree at 4, the object at 104.
    std::memcpy(input.data(), &blobSize, sizeof(blobSize));
    // An empty container may return a null pointer, which memcpy must not be given even for zero
    // bytes; the same holds for the object's bytes below.
    if (!blob.empty())
        std::memcpy(input.data() + sizeof(blobSize), blob.data(), blob.size());
    if (!bytes.empty())
        std::memcpy(input.data() + sizeof(blobSize) + blob.size(), bytes.data(), bytes.size());
    return input;
}

// Splits the input into a stored tree and the object's bytes and reads them into a new object,
// converting from the stored layout to that of the running class. An input whose tree cannot be
// read ends early, before any object is made.
void ReadScriptFieldConvertingFuzzInput(ScriptFieldFuzzSubject subject, const uint8_t* data, size_t size)
{
    StartScriptFieldFuzzing();
    uint32_t blobSize = 0;
    // This test has to come before the next one, where size - 4 would wrap around for a shorter
    // input.
    if (size < 4)
        return;
    std::memcpy(&blobSize, data, 4);
    // The size is compared with what is left instead of being added to 4, so a huge value cannot
    // overflow. An input of 10 bytes allows a tree of up to 6; with exactly 6 the object has no
    // bytes.
    if (blobSize > size - 4)
        return;
    TypeTree tree;
    const uint8_t* cursor = data + 4;
    // The tree's reader is bounded by the declared size, not by the end of the input.
    if (!tree.ReadBlob(cursor, data + 4 + blobSize, false))
        return;
    // The object starts where the declared size ends, not where the cursor stopped, so a tree that
    // used fewer bytes does not shift it.
    const uint8_t* objectBytes = data + 4 + blobSize;
    // The bytes are copied, as the blocks need writable pointers and the input is const.
    BlockSource source(std::vector<uint8_t>(objectBytes, data + size));
    MemoryCacherReadBlocks blocks(source.blocks.data(), source.bytes.size(), kBlockSize);
    NativeValues values;
    ScriptingObjectPtr object = NewSubject(subject, values);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, blocks, 0, source.bytes.size(), 0, MemLabel::Serialization);
    // Zero means that the stored root was not accepted; the fields are then left alone and no
    // EndTransfer is due. EndRead follows in both cases, as it belongs to SetupRead.
    if (transfer.BeginTransfer("Base", scripting_class_get_name(scripting_object_get_class(object)), nullptr, true) != 0)
    {
        transfer.SetCurrentTypeName(SubjectClassName(subject));
        ScriptFields fields{object};
        fields.Transfer(transfer);
        transfer.EndTransfer();
    }
    transfer.EndRead();
    // Done whether or not the root was accepted; slots that were never read are null and passed
    // over. For the other subjects, NativeValues frees its own records when it goes out of scope.
    if (subject == kScriptFieldFuzzSkin)
        ReleaseReadSkin(object);
    // Without this the calls noted during the read would stay in the journal and pile up from
    // input to input in the same process.
    ClearJournal();
}

namespace
{
// The plain and the swapped read differ only in the transfer class, so both share this body. No
// tree is involved: the bytes are taken in the order of the running class's fields.
template <class Read> void ReadSubject(ScriptFieldFuzzSubject subject, const uint8_t* data, size_t size)
{
    // Must outlive the reader, which works on pointers into this copy.
    BlockSource bytes(std::vector<uint8_t>(data, data + size));
    MemoryCacherReadBlocks source(bytes.blocks.data(), bytes.bytes.size(), kBlockSize);
    NativeValues values;
    ScriptingObjectPtr object = NewSubject(subject, values);
    Read transfer;
    transfer.SetFlags(0);
    // The reader gets the exact length of the input as its end, not the end of the last block,
    // which may be only partly filled.
    transfer.GetCachedReader().InitRead(source, 0, bytes.bytes.size());
    ScriptFields fields{object};
    fields.Transfer(transfer);
    // The reader is closed before the skin's styles are freed and before the blocks it reads from
    // go away.
    transfer.GetCachedReader().End();
    if (subject == kScriptFieldFuzzSkin)
        ReleaseReadSkin(object);
}
} // namespace

// The byte order is fixed by the template argument, so the flag is turned into a type here. Any
// size is accepted, zero included, because BlockSource still supplies one block entry.
void ReadScriptFieldFuzzInput(ScriptFieldFuzzSubject subject, const uint8_t* data, size_t size, bool swapped)
{
    StartScriptFieldFuzzing();
    if (swapped)
        ReadSubject<StreamReadSwappedTransfer>(subject, data, size);
    else
        ReadSubject<StreamReadTransfer>(subject, data, size);
    // Comes after the read, so that the next input finds an empty journal whichever way this one
    // was read.
    ClearJournal();
}
