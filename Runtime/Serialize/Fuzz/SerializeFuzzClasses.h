#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestClasses.h"
#include "Runtime/Strings/GUID.h"

// The layouts of the serialization fuzz entries: a class with a field of every
// stored form the transfers know, and an older layout of it (types changed,
// fields renamed, reordered, removed and added) that the seeds store, so that
// the converting read meets conversions, renames and skips.

struct FuzzWide
{
    static const char* GetTypeString() { return "FuzzWide"; }

    bool m_Flag = false;
    uint8_t m_Byte = 0;
    int16_t m_Short = 0;
    uint16_t m_UShort = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    float m_Float = 0;
    double m_Double = 0;
    std::string m_Text;
    std::vector<int32_t> m_Ints;
    std::vector<std::string> m_Texts;
    std::vector<std::vector<float>> m_Grid;
    std::map<int32_t, std::string> m_Table;
    std::set<std::string> m_Set;
    std::vector<NestedPart> m_Parts;
    GUID m_Guid;
    StreamingInfo m_Stream;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Flag);
        KORVA_TRANSFER(m_Byte);
        transfer.Align();
        KORVA_TRANSFER(m_Short);
        KORVA_TRANSFER(m_UShort);
        KORVA_TRANSFER(m_Int);
        KORVA_TRANSFER(m_UInt);
        KORVA_TRANSFER(m_Long);
        KORVA_TRANSFER(m_ULong);
        KORVA_TRANSFER(m_Float);
        KORVA_TRANSFER(m_Double);
        KORVA_TRANSFER(m_Text);
        KORVA_TRANSFER(m_Ints);
        KORVA_TRANSFER(m_Texts);
        KORVA_TRANSFER(m_Grid);
        KORVA_TRANSFER(m_Table);
        KORVA_TRANSFER(m_Set);
        KORVA_TRANSFER(m_Parts);
        KORVA_TRANSFER(m_Guid);
        KORVA_TRANSFER(m_Stream);
    }
};

// The older layout: m_Int was a float and m_Float an int, m_Short a byte,
// m_Texts was called m_Strings (a registered rename), m_Removed is gone,
// m_Double came first and m_Table, m_Set and m_Parts did not exist.
struct FuzzWideOld
{
    static const char* GetTypeString() { return "FuzzWide"; }

    double m_Double = 0;
    bool m_Flag = false;
    uint8_t m_Short = 0;
    float m_Int = 0;
    int32_t m_Float = 0;
    std::vector<std::vector<std::string>> m_Removed;
    std::string m_Text;
    std::vector<std::string> m_Strings;
    std::vector<int32_t> m_Ints;
    std::vector<std::vector<float>> m_Grid;
    uint64_t m_UInt = 0;
    GUID m_Guid;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Double);
        KORVA_TRANSFER(m_Flag);
        KORVA_TRANSFER(m_Short);
        transfer.Align();
        KORVA_TRANSFER(m_Int);
        KORVA_TRANSFER(m_Float);
        KORVA_TRANSFER(m_Removed);
        KORVA_TRANSFER(m_Text);
        KORVA_TRANSFER(m_Strings);
        KORVA_TRANSFER(m_Ints);
        KORVA_TRANSFER(m_Grid);
        KORVA_TRANSFER(m_UInt);
        KORVA_TRANSFER(m_Guid);
    }
};

// The renames the older layouts need, registered by the entry and by the seed writer.
void RegisterSerializeFuzzRenames();

// The converting-read entry's input: a flags byte, the compact tree's byte
// count (u32, little-endian), the compact tree, then the object's bytes.
enum SerializeFuzzFlags : uint8_t
{
    kSerializeFuzzSwapped = 1,     // tree and bytes in the other byte order
    kSerializeFuzzReadChanged = 2, // read as TestObjectChanged instead of FuzzWide
};
