#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Serialize/ObjectTransfers.h"

namespace
{
// Distinct functions so that a lookup shows whose entry it found.
void WriteRoot(Object&, StreamWriteTransfer&)
{
}
void ReadRoot(Object&, StreamReadTransfer&)
{
}
void WriteLeaf(Object&, StreamWriteTransfer&)
{
}
void ReadLeaf(Object&, StreamReadTransfer&)
{
}
void ReadOnly(Object&, StreamReadTransfer&)
{
}

constexpr int32_t kRootID = 990001;
constexpr int32_t kMiddleID = 990002;
constexpr int32_t kLeafID = 990003;

ObjectTransferFunctions Copying(void (*write)(Object&, StreamWriteTransfer&), void (*read)(Object&, StreamReadTransfer&))
{
    ObjectTransferFunctions functions;
    functions.streamWrite = write;
    functions.streamRead = read;
    return functions;
}

ObjectTransferFunctions Reading()
{
    ObjectTransferFunctions functions;
    functions.streamRead = &ReadOnly;
    return functions;
}

// Root <- Middle <- Leaf.
struct Chain
{
    ClassRecord root;
    ClassRecord middle;
    ClassRecord leaf;

    Chain()
    {
        root.classID = kRootID;
        middle.classID = kMiddleID;
        middle.base = &root;
        leaf.classID = kLeafID;
        leaf.base = &middle;
    }
};

class ObjectTransfersTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t classID : {kRootID, kMiddleID, kLeafID})
            UnregisterObjectTransferFunctions(classID);
    }

    Chain m_Chain;
};

TEST_F(ObjectTransfersTest, LookupAlongTheBaseChainFindsTheNearestEntryThatCanCopy)
{
    enum Found
    {
        kNone,
        kRoot,
        kLeaf
    };
    struct Case
    {
        const char* name;
        bool root;
        bool middleReadsOnly;
        bool leaf;
        bool leafReadsOnly;
        Found found;
    };
    const Case cases[] = {
        {"nothing registered", false, false, false, false, kNone},
        {"only a base", true, false, false, false, kRoot},
        {"a read-only entry between", true, true, false, false, kRoot},
        {"the class's own entry first", true, true, true, false, kLeaf},
        {"a read-only entry on the class itself", true, false, false, true, kRoot},
        {"read-only entries alone", false, true, false, true, kNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.root)
            RegisterObjectTransferFunctions(kRootID, Copying(&WriteRoot, &ReadRoot));
        if (c.middleReadsOnly)
            RegisterObjectTransferFunctions(kMiddleID, Reading());
        if (c.leaf)
            RegisterObjectTransferFunctions(kLeafID, Copying(&WriteLeaf, &ReadLeaf));
        if (c.leafReadsOnly)
            RegisterObjectTransferFunctions(kLeafID, Reading());

        const ObjectTransferFunctions* found = FindObjectTransferFunctions(m_Chain.leaf);
        switch (c.found)
        {
        case kNone:
            EXPECT_EQ(found, nullptr);
            break;
        case kRoot:
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->streamWrite, &WriteRoot);
            EXPECT_EQ(found->streamRead, &ReadRoot);
            break;
        case kLeaf:
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->streamWrite, &WriteLeaf);
            EXPECT_EQ(found->streamRead, &ReadLeaf);
            break;
        }
        // The lookup by identifier never walks the chain.
        const ObjectTransferFunctions* own = FindObjectTransferFunctions(kLeafID);
        if (c.leaf || c.leafReadsOnly)
        {
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->streamRead, c.leaf ? &ReadLeaf : &ReadOnly);
        }
        else
        {
            EXPECT_EQ(own, nullptr);
        }
        TearDown();
    }
}

TEST_F(ObjectTransfersTest, ReplacingAndUnregisteringLeaveOtherEntriesInPlace)
{
    RegisterObjectTransferFunctions(kRootID, Copying(&WriteRoot, &ReadRoot));
    RegisterObjectTransferFunctions(kLeafID, Copying(&WriteLeaf, &ReadLeaf));
    const ObjectTransferFunctions* root = FindObjectTransferFunctions(kRootID);
    ASSERT_NE(root, nullptr);

    RegisterObjectTransferFunctions(kLeafID, Reading());
    ASSERT_NE(FindObjectTransferFunctions(kLeafID), nullptr);
    EXPECT_EQ(FindObjectTransferFunctions(kLeafID)->streamWrite, nullptr);
    EXPECT_EQ(FindObjectTransferFunctions(kLeafID)->streamRead, &ReadOnly);

    // An entry handed out earlier still names its own class's functions.
    UnregisterObjectTransferFunctions(kLeafID);
    UnregisterObjectTransferFunctions(kMiddleID);
    EXPECT_EQ(FindObjectTransferFunctions(kLeafID), nullptr);
    EXPECT_EQ(FindObjectTransferFunctions(kRootID), root);
    EXPECT_EQ(root->streamWrite, &WriteRoot);
    EXPECT_EQ(FindObjectTransferFunctions(m_Chain.leaf), root);
}
} // namespace
