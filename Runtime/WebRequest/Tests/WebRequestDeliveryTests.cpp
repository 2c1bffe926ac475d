// The slot-10 step's deliveries to a fixture script's receiver: a ring that
// wraps goes in two chunks, a preallocated 16-byte array limits the chunks
// to 16 bytes, a content length reaches its method first, and the entry is
// dropped after the data method answers false, the rest left in the ring.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/CoreLibraryClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/WebRequest/WebRequestModule.h"

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

constexpr uint32_t kRingCapacity = 32;

class WebRequestDelivery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TakeJournal();
        m_Ring = static_cast<uint8_t*>(KORVA_MALLOC(MemLabel::WebRequest, kRingCapacity));
        m_Handler = KORVA_NEW(ScriptDownloadHandler, MemLabel::WebRequest);
        ScriptingClassPtr receiverClass = FixtureClass("Fixtures.WebRequests", "Receiver");
        ASSERT_NE(receiverClass, nullptr);
        m_Receiver = scripting_object_new(receiverClass);
        m_Handler->SetManagedHandle(scripting_gchandle_new(m_Receiver));
        m_Handler->dataMethod = scripting_class_get_method_from_name(receiverClass, "ReceiveData", 2);
        m_Handler->contentLengthMethod = scripting_class_get_method_from_name(receiverClass, "ReceiveContentLength", 1);
        ASSERT_TRUE(m_Handler->dataMethod);
        ASSERT_TRUE(m_Handler->contentLengthMethod);
        m_Handler->ring.data = m_Ring;
        m_Handler->ring.capacity = kRingCapacity;
    }

    void TearDown() override
    {
        while (GetPendingScriptDownloadCount() != 0)
        {
            m_Handler->finished.store(1);
            ProcessWebRequestCompletions();
        }
        m_Handler->Release();
        KORVA_FREE(MemLabel::WebRequest, m_Ring);
        TakeJournal();
    }

    // Writes the text at the ring's write position, as the receiving side does.
    void Write(const std::string& text)
    {
        uint32_t write = m_Handler->ring.writePosition.load();
        for (char c : text)
            m_Ring[write++ & (kRingCapacity - 1)] = static_cast<uint8_t>(c);
        m_Handler->ring.writePosition.store(write);
    }

    void SetRefuseAt(int32_t chunk) { behaviour_testing::SetManagedField(m_Receiver, "refuseAt", &chunk, sizeof(chunk)); }

    uint8_t* m_Ring = nullptr;
    ScriptDownloadHandler* m_Handler = nullptr;
    ScriptingObjectPtr m_Receiver = nullptr;
};

TEST_F(WebRequestDelivery, ARingAcrossItsEndGoesInTwoChunksAfterTheContentLength)
{
    // Read and write positions start near the end: 20 bytes wrap after 8.
    m_Handler->ring.readPosition.store(24);
    m_Handler->ring.writePosition.store(24);
    Write("abcdefghijklmnopqrst");
    m_Handler->pendingContentLength.store(20);
    QueueScriptDownloadDelivery(m_Handler);
    ProcessWebRequestCompletions();
    EXPECT_EQ(TakeJournal(), "length 20\ndata 8: abcdefgh\ndata 12: ijklmnopqrst\n");
    EXPECT_EQ(m_Handler->ring.readPosition.load(), 44u);
    EXPECT_EQ(m_Handler->GetBytesReceived(), 20u);
    EXPECT_EQ(GetPendingScriptDownloadCount(), 1u);
    // Nothing new: the step delivers nothing and keeps the entry.
    ProcessWebRequestCompletions();
    EXPECT_EQ(TakeJournal(), "");
    EXPECT_EQ(GetPendingScriptDownloadCount(), 1u);
}

TEST_F(WebRequestDelivery, APreallocatedArrayLimitsEveryChunkToItsLength)
{
    ScriptingArrayPtr array = scripting_array_new(GetScriptingManager()->GetCoreLibraryClasses().byte, 1, 16);
    m_Handler->deliveryArray = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(array));
    m_Handler->deliveryArrayLength = 16;
    Write("0123456789ABCDEFghijklmnopqrstu");
    QueueScriptDownloadDelivery(m_Handler);
    ProcessWebRequestCompletions();
    EXPECT_EQ(TakeJournal(), "data 16: 0123456789ABCDEF\ndata 15: ghijklmnopqrstu\n");
    EXPECT_EQ(m_Handler->GetBytesReceived(), 31u);

    // A stated length beyond the array's own: the array's length limits
    // (the first chunk ends at the ring's end, one byte on).
    ScriptingArrayPtr shorter = scripting_array_new(GetScriptingManager()->GetCoreLibraryClasses().byte, 1, 8);
    scripting_gchandle_free(m_Handler->deliveryArray);
    m_Handler->deliveryArray = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(shorter));
    Write("vwxyz0123456");
    ProcessWebRequestCompletions();
    EXPECT_EQ(TakeJournal(), "data 1: v\ndata 8: wxyz0123\ndata 3: 456\n");
}

TEST_F(WebRequestDelivery, AFalseAnswerDropsTheEntryAndLeavesTheRestInTheRing)
{
    ScriptingArrayPtr array = scripting_array_new(GetScriptingManager()->GetCoreLibraryClasses().byte, 1, 16);
    m_Handler->deliveryArray = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(array));
    m_Handler->deliveryArrayLength = 16;
    SetRefuseAt(1);
    Write("0123456789ABCDEFrest");
    QueueScriptDownloadDelivery(m_Handler);
    ProcessWebRequestCompletions();
    EXPECT_EQ(TakeJournal(), "data 16: 0123456789ABCDEF\n");
    EXPECT_EQ(GetPendingScriptDownloadCount(), 0u);
    EXPECT_EQ(m_Handler->failed.load(), 1);
    EXPECT_EQ(m_Handler->ring.writePosition.load() - m_Handler->ring.readPosition.load(), 4u);
}
} // namespace
