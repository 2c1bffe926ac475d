#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Strings/GUID.h"

// The classes the serialization tests write, describe and read back.

struct NestedPart
{
    static const char* GetTypeString() { return "NestedPart"; }

    int16_t m_Small = 0;
    double m_Ratio = 0.0;
    std::vector<EngineString> m_Tags;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Small);
        transfer.Align();
        KORVA_TRANSFER(m_Ratio);
        KORVA_TRANSFER(m_Tags);
    }
};

// TestObject's stored name over the nested struct alone: reads a TestObject's
// bytes as a class whose fields all changed.
struct OnlyNested
{
    static const char* GetTypeString() { return "TestObject"; }
    NestedPart m_Nested;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Nested); }
};

// One of everything: bool with alignment, int, string, vector of floats, an object
// reference, a GUID, a typeless byte block and a nested struct.
struct TestObject
{
    static const char* GetTypeString() { return "TestObject"; }

    bool m_Enabled = false;
    int32_t m_Count = 0;
    EngineString m_Name;
    std::vector<float> m_Values;
    PPtr<Object> m_Target;
    GUID m_Guid;
    dynamic_array<uint8_t> m_Blob{MemLabel::Serialization};
    NestedPart m_Nested;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Enabled);
        transfer.Align();
        KORVA_TRANSFER(m_Count);
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_Values);
        KORVA_TRANSFER(m_Target);
        KORVA_TRANSFER(m_Guid);
        int32_t blobSize = static_cast<int32_t>(m_Blob.size());
        transfer.TransferTypeless(&blobSize, "m_Blob");
        if constexpr (TransferFunction::kIsReading)
            m_Blob.resize(static_cast<size_t>(blobSize));
        transfer.TransferTypelessData(static_cast<uint32_t>(blobSize), m_Blob.data());
        KORVA_TRANSFER(m_Nested);
    }

    // Distinct values in every field; the blob alone spans more than one 256-byte block.
    static TestObject Filled()
    {
        TestObject object;
        object.m_Enabled = true;
        object.m_Count = -123456;
        object.m_Name = "a name of some length";
        object.m_Values = {1.5f, -2.25f, 3.0f, 1e10f};
        object.m_Target = PPtr<Object>(1234);
        object.m_Guid.data[0] = 0x01020304;
        object.m_Guid.data[1] = 0xA0B0C0D0;
        object.m_Guid.data[2] = 7;
        object.m_Guid.data[3] = 0xFFFFFFFF;
        for (int i = 0; i < 300; ++i)
            object.m_Blob.push_back(static_cast<uint8_t>(i * 7 + 1));
        object.m_Nested.m_Small = -300;
        object.m_Nested.m_Ratio = 0.125;
        object.m_Nested.m_Tags = {"first", "", "the third tag"};
        return object;
    }
};

inline bool operator==(const TestObject& a, const TestObject& b)
{
    if (a.m_Blob.size() != b.m_Blob.size())
        return false;
    for (size_t i = 0; i < a.m_Blob.size(); ++i)
    {
        if (a.m_Blob[i] != b.m_Blob[i])
            return false;
    }
    return a.m_Enabled == b.m_Enabled && a.m_Count == b.m_Count && a.m_Name == b.m_Name && a.m_Values == b.m_Values &&
           a.m_Target == b.m_Target && a.m_Guid == b.m_Guid && a.m_Nested.m_Small == b.m_Nested.m_Small &&
           a.m_Nested.m_Ratio == b.m_Nested.m_Ratio && a.m_Nested.m_Tags == b.m_Nested.m_Tags;
}

// The class after a change: m_Count became a float, m_Name was renamed m_Title,
// m_Added is new, m_Enabled is gone and m_Guid is asked for before m_Values.
struct TestObjectChanged
{
    static const char* GetTypeString() { return "TestObject"; }

    int32_t m_Added = 77;
    float m_Count = 0.0f;
    EngineString m_Title;
    GUID m_Guid;
    std::vector<float> m_Values;
    PPtr<Object> m_Target;
    dynamic_array<uint8_t> m_Blob{MemLabel::Serialization};
    NestedPart m_Nested;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Added);
        KORVA_TRANSFER(m_Count);
        KORVA_TRANSFER(m_Title);
        KORVA_TRANSFER(m_Guid);
        KORVA_TRANSFER(m_Values);
        KORVA_TRANSFER(m_Target);
        int32_t blobSize = static_cast<int32_t>(m_Blob.size());
        transfer.TransferTypeless(&blobSize, "m_Blob");
        if constexpr (TransferFunction::kIsReading)
            m_Blob.resize(static_cast<size_t>(blobSize));
        transfer.TransferTypelessData(static_cast<uint32_t>(blobSize), m_Blob.data());
        KORVA_TRANSFER(m_Nested);
    }
};
