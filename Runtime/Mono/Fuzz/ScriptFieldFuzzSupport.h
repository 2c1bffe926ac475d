#pragma once

// What the script-field reader entry and its seed writer share: the managed
// runtime started once on the EngineScripts program, the subjects whose
// fields are read, and their stream write and read. The first input byte
// picks the subject; the rest are the stored fields.

#include <cstddef>
#include <cstdint>
#include <vector>

enum ScriptFieldFuzzSubject : uint8_t
{
    // Test.Everything: a field of every kind, nested objects, arrays, lists
    // and references.
    kScriptFieldFuzzEverything = 0,
    // Test.OneStyle: a GUIStyle, with a GUI module that names its class.
    kScriptFieldFuzzStyle = 1,
    // Test.EmptyList: an array of elements of no bytes.
    kScriptFieldFuzzEmptyElements = 2,
    // Test.OneCurve: an animation curve through its wrapper.
    kScriptFieldFuzzCurve = 3,
    // KorvaEngine.GUISkin: twenty styles, an array of custom styles and the
    // settings, each style's handles rebuilt after its read as loading does.
    kScriptFieldFuzzSkin = 4,
    // The UI library's stored components: the event system, the standalone
    // and touch modules, the 3D and 2D raycasters, and the event trigger
    // with its entries and their listeners.
    kScriptFieldFuzzEventSystem = 5,
    kScriptFieldFuzzStandaloneModule = 6,
    kScriptFieldFuzzTouchModule = 7,
    kScriptFieldFuzzPhysicsRaycaster = 8,
    kScriptFieldFuzzPhysics2DRaycaster = 9,
    kScriptFieldFuzzEventTrigger = 10,
    // The UI library's graphic raycaster, and the UI fixtures' two quads:
    // a material reference, a colour and the raycast flag.
    kScriptFieldFuzzGraphicRaycaster = 11,
    kScriptFieldFuzzQuadGraphic = 12,
    kScriptFieldFuzzLegacyQuadGraphic = 13,
    // The UI library's image (fill settings out of range, no sprite), the
    // row, column and grid groups, the layout element, the two fitters and
    // the canvas scaler; filled with the zeros their layout guards against.
    kScriptFieldFuzzImage = 14,
    kScriptFieldFuzzHorizontalLayoutGroup = 15,
    kScriptFieldFuzzVerticalLayoutGroup = 16,
    kScriptFieldFuzzGridLayoutGroup = 17,
    kScriptFieldFuzzLayoutElement = 18,
    kScriptFieldFuzzContentSizeFitter = 19,
    kScriptFieldFuzzAspectRatioFitter = 20,
    kScriptFieldFuzzCanvasScaler = 21,
    // The UI library's text (its font data with sizes out of range and no
    // font, which loading clamps), stencil and rect masks, raw image and the
    // three mesh effects.
    kScriptFieldFuzzText = 22,
    kScriptFieldFuzzMask = 23,
    kScriptFieldFuzzRectMask = 24,
    kScriptFieldFuzzRawImage = 25,
    kScriptFieldFuzzShadow = 26,
    kScriptFieldFuzzOutline = 27,
    kScriptFieldFuzzPositionAsUV1 = 28,
    // The controls with their records: an explicit navigation, a sprite-swap
    // transition, a colour block with a large multiplier and no fade, the
    // toggle on.
    kScriptFieldFuzzSelectable = 29,
    kScriptFieldFuzzButton = 30,
    kScriptFieldFuzzToggle = 31,
    // The value controls and scrolling: a slider with crossed bounds, a
    // scrollbar with the most steps and a size out of range, a clamped scroll
    // view without elasticity or deceleration, and a dropdown with two
    // options (one without text), a value past them and a template
    // reference to a rect transform with no native object.
    kScriptFieldFuzzSlider = 32,
    kScriptFieldFuzzScrollbar = 33,
    kScriptFieldFuzzScrollRect = 34,
    kScriptFieldFuzzDropdown = 35,
};
constexpr size_t kScriptFieldFuzzSubjectCount = 36;
// Set in the first input byte of the stream reader: the bytes are read as of
// the other byte order.
constexpr uint8_t kScriptFieldFuzzSwapped = 0x80;

void StartScriptFieldFuzzing();
void StopScriptFieldFuzzing();

// The stored fields of a subject our stream write makes, with its values
// filled in when `filled` (otherwise those of a new object); swapped into the
// other byte order through the subject's type tree.
std::vector<uint8_t> WriteScriptFieldFuzzSeed(ScriptFieldFuzzSubject subject, bool filled, bool swapped = false);

// The bytes read into a new object of the subject's class, by the stream read
// or the swapped one.
void ReadScriptFieldFuzzInput(ScriptFieldFuzzSubject subject, const uint8_t* bytes, size_t size, bool swapped = false);

// The converting reader's input after the subject byte: a u32 byte count, the
// stored type tree in its compact form (TypeTree::WriteBlob) and the object's
// bytes. A seed is a subject's tree and stream bytes.
std::vector<uint8_t> WriteScriptFieldConvertingFuzzSeed(ScriptFieldFuzzSubject subject, bool filled);
// The stored tree and bytes read into a new object of the subject's class
// through the converting read; a tree the reader refuses reads nothing.
void ReadScriptFieldConvertingFuzzInput(ScriptFieldFuzzSubject subject, const uint8_t* bytes, size_t size);
