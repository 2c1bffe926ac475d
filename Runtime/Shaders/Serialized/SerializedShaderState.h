/*
 * Moves a pass's render state and tags between memory and their stored form. The basic unit is a
 * SerializedShaderFloatValue, a literal paired with a property name; the vector, blend and stencil
 * records are built from it, and SerializedShaderState gathers them. Each Transfer calls those of
 * its members in turn, and that order is the stored layout. Tags change form on the way, with ids
 * in memory and text in the stored data. Data of version 1 is handled in the converting read,
 * which puts its single blend state into the first render target's slot.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>

#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Serialized/SerializedRecordTraits.h"
#include "Runtime/Shaders/Serialized/SerializedStoredMap.h"

// One render-state value: a literal, or (name not -1) the property that gives it.
struct SerializedShaderFloatValue
{
    // Stored even when name is set, so the literal and the property name travel together.
    float val = 0.0f;
    FastPropertyName name;

    SerializedShaderFloatValue() = default;
    explicit SerializedShaderFloatValue(float value) : val(value) {}

    static const char* GetTypeString() { return "SerializedShaderFloatValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(val, "val");
        SerializedShaderDetail::TransferPropertyName(transfer, name, FastPropertyName::kStoredFieldName);
    }
    // Exact comparison: 0.0f equals -0.0f, and a NaN differs from itself, so a value holding one
    // does not equal its own copy.
    bool operator==(const SerializedShaderFloatValue& other) const { return val == other.val && name == other.name; }
};
// 4 bytes of float and 4 for the length of the name's text, even when that text is empty.
KORVA_SERIALIZED_RECORD_TRAITS(SerializedShaderFloatValue, 8);

struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    // A property for the vector as a whole, beside the name each component can carry itself.
    FastPropertyName name;

    static const char* GetTypeString() { return "SerializedShaderVectorValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
        SerializedShaderDetail::TransferPropertyName(transfer, name, FastPropertyName::kStoredFieldName);
    }
    bool operator==(const SerializedShaderVectorValue& o) const { return x == o.x && y == o.y && z == o.z && w == o.w && name == o.name; }
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedShaderVectorValue, 4 * 8 + 4);

struct SerializedShaderRTBlendState
{
    // The braces are needed in these initialisers: the constructor from float is explicit, so "=
    // 1.0f" would not compile.
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend{0.0f};
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha{0.0f};
    SerializedShaderFloatValue blendOp{0.0f};
    SerializedShaderFloatValue blendOpAlpha{0.0f};
    SerializedShaderFloatValue colMask{15.0f};

    static const char* GetTypeString() { return "SerializedShaderRTBlendState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(srcBlend);
        KORVA_TRANSFER(destBlend);
        KORVA_TRANSFER(srcBlendAlpha);
        KORVA_TRANSFER(destBlendAlpha);
        KORVA_TRANSFER(blendOp);
        KORVA_TRANSFER(blendOpAlpha);
        KORVA_TRANSFER(colMask);
    }
    bool operator==(const SerializedShaderRTBlendState& o) const
    {
        return srcBlend == o.srcBlend && destBlend == o.destBlend && srcBlendAlpha == o.srcBlendAlpha &&
               destBlendAlpha == o.destBlendAlpha && blendOp == o.blendOp && blendOpAlpha == o.blendOpAlpha && colMask == o.colMask;
    }
};
// 56 bytes. SerializedShaderState's total repeats this number as 8 * 56, so a field added here
// changes both.
KORVA_SERIALIZED_RECORD_TRAITS(SerializedShaderRTBlendState, 7 * 8);

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    static const char* GetTypeString() { return "SerializedStencilOp"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(pass);
        KORVA_TRANSFER(fail);
        KORVA_TRANSFER(zFail);
        KORVA_TRANSFER(comp);
    }
    bool operator==(const SerializedStencilOp& o) const { return pass == o.pass && fail == o.fail && zFail == o.zFail && comp == o.comp; }
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedStencilOp, 4 * 8);

// Tags as ids in memory, as text pairs when stored (so written in byte-wise
// order of the tag name).
struct SerializedTagMap
{
    std::map<int32_t, int32_t> tags;

    static const char* GetTypeString() { return "SerializedTagMap"; }
    // Text is built from the ids for a write and turned back into ids after a read. The ids
    // themselves are not stored, so loaded tags get whatever ids their names map to at that time.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        std::map<EngineString, EngineString> text;
        if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
        {
            for (const auto& [name, value] : tags)
                text.emplace(ShaderTagIDToName(name), ShaderTagIDToName(value));
        }
        // A map the stored data lacks leaves the ids as they are.
        if (!TransferStringMap(transfer, text, "tags"))
            return;
        if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
        {
            // Cleared only once the map has been transferred, so tags left from earlier use do not
            // mix with those just read.
            tags.clear();
            for (const auto& [name, value] : text)
                tags[ShaderTagNameToID(name.c_str())] = ShaderTagNameToID(value.c_str());
        }
    }
    bool operator==(const SerializedTagMap& o) const { return tags == o.tags; }
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedTagMap, 4);

// The fixed-function state of a pass. Version 2; version 1 kept one blend state
// at the record's own level.
struct SerializedShaderState
{
    static constexpr int32_t kVersion = 2;
    static constexpr int kRenderTargetCount = 8;

    EngineString m_Name;
    // All eight are stored even when rtSeparateBlend is false, as separate fields rtBlend0 to
    // rtBlend7 rather than as an array.
    SerializedShaderRTBlendState rtBlend[kRenderTargetCount];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = 0;
    int32_t gpuProgramID = 0;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    static const char* GetTypeString() { return "SerializedShaderState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        KORVA_TRANSFER(m_Name);
        for (int i = 0; i < kRenderTargetCount; ++i)
            transfer.Transfer(rtBlend[i], GetBlendFieldName(i));
        KORVA_TRANSFER(rtSeparateBlend);
        transfer.Align();
        // This branch is compiled for converting reads alone; the other transfers use the current
        // layout as it stands.
        if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        {
            if (transfer.IsVersion(1))
            {
                // The single blend state of version 1 goes to target 0. Its fields have the names
                // used in the blend record but sit directly in this one; the other seven targets
                // are not changed here.
                SerializedShaderRTBlendState& target = rtBlend[0];
                transfer.Transfer(target.srcBlend, "srcBlend");
                transfer.Transfer(target.destBlend, "destBlend");
                transfer.Transfer(target.srcBlendAlpha, "srcBlendAlpha");
                transfer.Transfer(target.destBlendAlpha, "destBlendAlpha");
                transfer.Transfer(target.blendOp, "blendOp");
                transfer.Transfer(target.blendOpAlpha, "blendOpAlpha");
                transfer.Transfer(target.colMask, "colMask");
                // One blend state cannot differ per target, and the flag may still be true from
                // earlier use of this object.
                rtSeparateBlend = false;
            }
        }
        KORVA_TRANSFER(zTest);
        KORVA_TRANSFER(zWrite);
        KORVA_TRANSFER(culling);
        KORVA_TRANSFER(offsetFactor);
        KORVA_TRANSFER(offsetUnits);
        KORVA_TRANSFER(alphaToMask);
        KORVA_TRANSFER(stencilOp);
        KORVA_TRANSFER(stencilOpFront);
        KORVA_TRANSFER(stencilOpBack);
        KORVA_TRANSFER(stencilReadMask);
        KORVA_TRANSFER(stencilWriteMask);
        KORVA_TRANSFER(stencilRef);
        KORVA_TRANSFER(fogStart);
        KORVA_TRANSFER(fogEnd);
        KORVA_TRANSFER(fogDensity);
        KORVA_TRANSFER(fogColor);
        KORVA_TRANSFER(fogMode);
        KORVA_TRANSFER(gpuProgramID);
        KORVA_TRANSFER(m_Tags);
        KORVA_TRANSFER(m_LOD);
        KORVA_TRANSFER(lighting);
        // The last flag is padded too, so the field that follows the state in a pass,
        // m_ProgramMask, starts on a 4-byte boundary.
        transfer.Align();
    }
    bool operator==(const SerializedShaderState& o) const;
    // "rtBlend%d" of the render target, formatted once.
    static const char* GetBlendFieldName(int target);
};
// Name, eight blend states, the flag, 12 values, three stencil sets, the fog
// vector, three ints, the tag map and the flag.
KORVA_SERIALIZED_RECORD_TRAITS(SerializedShaderState, 4 + 8 * 56 + 4 + 12 * 8 + 3 * 32 + 36 + 3 * 4 + 4 + 4);
