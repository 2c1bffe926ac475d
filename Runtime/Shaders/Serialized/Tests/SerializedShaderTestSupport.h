/*
 * Writes a value to bytes once and reads it back along four paths, so one check function covers
 * them all. The fixture fills the process-wide tables before the first test of a suite. The type
 * tree comes from the same value as the bytes, and the swapped bytes are made through that tree,
 * so a tree that disagrees with the write can show up in the later reads.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// The tables the records read and write through: property names, keywords, tags.
class SerializedShaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InstallSerializeTestEnvironment();
        // The tables outlive a suite, so a second suite in the same process finds them filled and
        // must not fill them again.
        if (!FastPropertyName::IsRegistryInitialized())
            FastPropertyName::InitializeRegistry();
        if (!ShaderKeywordMap::IsInitialized())
            InitializeQuenlar();
    }
};

template <class T> std::vector<uint8_t> StreamBytes(T& value)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteObjectBytes(value, bytes));
    return bytes;
}

inline std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The value read back from its written bytes by the stream read, the swapped
// read of the bytes swapped through its tree, and the converting read of both.
template <class T, class Check> void ReadBackEveryWay(T& written, const char* typeName, Check&& check)
{
    const std::vector<uint8_t> bytes = StreamBytes(written);
    TypeTree tree;
    BuildObjectTypeTree(written, typeName, tree);
    std::vector<uint8_t> swapped = bytes;
    // A failed assert leaves only this helper; the calling test goes on.
    ASSERT_TRUE(SwapObjectBytes(tree, swapped, true));
    {
        BytesSource source(AsString(bytes));
        T read;
        // The returned count must equal the byte count, which catches a field left unread even
        // when the check does not look at it.
        EXPECT_EQ(StreamRead<StreamReadTransfer>(read, source.Get(), 0, bytes.size()), bytes.size());
        check(read, "stream");
    }
    {
        BytesSource source(AsString(swapped));
        T read;
        EXPECT_EQ(StreamRead<StreamReadSwappedTransfer>(read, source.Get(), 0, swapped.size()), swapped.size());
        check(read, "swapped");
    }
    {
        BytesSource source(AsString(bytes));
        T read;
        ConvertingRead(read, tree, source.Get(), 0, bytes.size());
        check(read, "converting");
    }
    {
        BytesSource source(AsString(swapped));
        T read;
        // The tree is the same as for the unswapped read; the flag alone tells the reader about
        // the byte order.
        ConvertingRead(read, tree, source.Get(), 0, swapped.size(), kTransferSwapEndianess);
        check(read, "converting swapped");
    }
}
