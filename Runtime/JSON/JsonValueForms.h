#pragma once

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Curves/Keyframe.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/JSON/JsonTypeNames.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Utilities/BitField.h"

// The JSON forms of the engine values: each value's Transfer for the two JSON
// transfers (JsonValueForms.cpp), and the type name its node carries.
//
//   Vector2f "x" "y"; Vector3f "x" "y" "z"; Vector4f and Quaternionf "x" "y" "z" "w";
//   Rectf "serializedVersion" 2, "x" "y" "width" "height";
//   Matrix4x4f "e00" "e01" .. "e33" (row digit, then column digit);
//   AABB "m_Center" "m_Extent" (Vector3f forms);
//   ColorRGBAf "r" "g" "b" "a" floats and ColorRGBA32 the same as bytes, both "ColorRGBA";
//   Keyframe "serializedVersion" 2, "time" "value" "inSlope" "outSlope";
//   AnimationCurve "serializedVersion" 2, "m_Curve" (keyframes), "m_PreInfinity",
//   "m_PostInfinity", "m_RotationOrder"; read back with its caches reset;
//   Gradient "key0".."key7" (ColorRGBA32 forms), "ctime0".."ctime7",
//   "atime0".."atime7", "m_Mode", "m_NumColorKeys", "m_NumAlphaKeys"; every slot
//   written, and read back completed to at least two keys of each kind;
//   BitField "serializedVersion" 2, "m_Bits"; read from a version 1 node, bit 5
//   also sets bits 16 to 31 (the version is the member's, so an array's first
//   element decides for all);
//   RectOffset "m_Left" "m_Right" "m_Top" "m_Bottom" (32-bit signed);
//   GUIStyleState "m_Background" {"instanceID"}, "m_TextColor" (ColorRGBAf form);
//   GUIStyle "m_Name", the eight states, the four offsets, "m_Font" {"instanceID"},
//   size, style, alignment, "m_WordWrap", "m_RichText" (booleans), clipping,
//   image position, "m_ContentOffset", fixed width and height, "m_StretchWidth",
//   "m_StretchHeight" (booleans); the clip offset is not part of it.

class JsonReadTransfer;
class JsonWriteTransfer;

#define KORVA_JSON_VALUE_FORM(Type, Name)                                                                                                  \
    template <> struct JsonTypeName<Type>                                                                                                  \
    {                                                                                                                                      \
        static const char* Get() { return Name; }                                                                                          \
    };                                                                                                                                     \
    template <> void Type::Transfer(JsonReadTransfer& transfer);                                                                           \
    template <> void Type::Transfer(JsonWriteTransfer& transfer);

KORVA_JSON_VALUE_FORM(Vector2f, "Vector2f")
KORVA_JSON_VALUE_FORM(Vector3f, "Vector3f")
KORVA_JSON_VALUE_FORM(Vector4f, "Vector4f")
KORVA_JSON_VALUE_FORM(Quaternionf, "Quaternionf")
KORVA_JSON_VALUE_FORM(Rectf, "Rectf")
KORVA_JSON_VALUE_FORM(Matrix4x4f, "Matrix4x4f")
KORVA_JSON_VALUE_FORM(AABB, "AABB")
KORVA_JSON_VALUE_FORM(ColorRGBAf, "ColorRGBA")
KORVA_JSON_VALUE_FORM(ColorRGBA32, "ColorRGBA")
KORVA_JSON_VALUE_FORM(Gradient, "Gradient")
KORVA_JSON_VALUE_FORM(BitField, "BitField")
KORVA_JSON_VALUE_FORM(RectOffsetRecord, "RectOffset")
KORVA_JSON_VALUE_FORM(GUIStyleStateRecord, "GUIStyleState")
KORVA_JSON_VALUE_FORM(GUIStyleRecord, "GUIStyle")

#undef KORVA_JSON_VALUE_FORM

template <> struct JsonTypeName<Keyframe>
{
    static const char* Get() { return "Keyframe"; }
};
template <> template <> void KeyframeTpl<float>::Transfer(JsonReadTransfer& transfer);
template <> template <> void KeyframeTpl<float>::Transfer(JsonWriteTransfer& transfer);

template <> struct JsonTypeName<AnimationCurve>
{
    static const char* Get() { return "AnimationCurve"; }
};
template <> template <> void AnimationCurveTpl<float>::Transfer(JsonReadTransfer& transfer);
template <> template <> void AnimationCurveTpl<float>::Transfer(JsonWriteTransfer& transfer);
