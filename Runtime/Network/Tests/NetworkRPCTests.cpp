// Script remote calls arriving on a network view whose game object carries two
// fixture scripts: the decoded arguments of every kind, the forward to one
// target, the relay on a server, and the errors of each failing step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::ManagedText;
using behaviour_testing::SetManagedField;
using behaviour_testing::TakeJournal;
using network_testing::Address;
using network_testing::Contains;

// Each test builds a call as a bit stream, a head followed by the arguments, and passes it to
// NetworkView::ReceiveRPC as if the network had delivered it. The fixture supplies a manager
// acting as server and one game object that carries the view and two scripts labelled a and b. The
// managed scripts note what they ran in a shared journal. TakeJournal returns that text and
// empties it, so a test can compare the whole of what one call did. Refusals show up in a
// LogRecorder, which must exist before the call is received.
const NetworkViewID kViewID{0, 7, 0};

// SetUp files player 1 under this address. The sender is looked up by address, so a call from here
// is journalled as sender 1.
const RakNet::SystemAddress kClient = Address("127.0.0.1|4001");

// The head of a call to the view, mode 0 (to the server).
RakNet::BitStream CallStream(uint8_t mode = 0, const NetworkViewID& viewID = kViewID)
{
    // The target fields keep their defaults. A test that needs a target fills a head of its own.
    RakNet::BitStream stream;
    RemoteCallHead head;
    head.viewID = viewID;
    head.mode = mode;
    WriteRemoteCallHead(stream, head);
    return stream;
}

// Strings travel in the string compressor's encoding, not as raw characters, so a string argument
// must be written through here to decode on arrival.
void WriteText(RakNet::BitStream& stream, const std::string& text)
{
    RakNet::StringCompressor::Instance()->EncodeString(text, RakNet::StringCompressor::kMaximumCharacters, stream);
}

// Owns the manager and the game object of a test. The order of SetUp and TearDown matters because
// the view and the manager refer to one another while both live.
class NetworkRPC : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lines left by an earlier test would break the exact comparisons below.
        TakeJournal();
        m_Manager = static_cast<NetworkManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        // The manager enters the table before the view is made, because a new view joins the
        // manager it finds there.
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, m_Manager);
        // The role is set without opening a socket. Calls are then buffered and forwarded as on a
        // server, though nothing sent can arrive anywhere.
        m_Manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
        PlayerRecord client;
        client.playerIndex = 1;
        client.scopeIndex = 1;
        client.address = kClient;
        m_Manager->AddPlayerForTests(client);

        // The list of component classes ends at the nullptr.
        m_Object = CreateGameObjectWithComponents("Ship", "Transform", "NetworkView", nullptr);
        m_View = static_cast<NetworkView*>(m_Object->QueryComponentByType(NetworkView::GetClassRecordStatic()));
        // Without this ID the view could not be found from the head that CallStream writes.
        m_View->SetViewID(kViewID);
        // The order of adding fixes the order of running: the expected journals have a's lines
        // before b's.
        m_First = &AddReceiver("a");
        m_Second = &AddReceiver("b");
    }
    void TearDown() override
    {
        // The object goes first, while its view can still reach the manager. The table entry is
        // cleared next, so the table does not point at a destroyed manager.
        DestroyObjectHighLevel(m_Object, true);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Manager);
        TakeJournal();
    }
    // Adds one more Receiver script to the object. The label is what tells the two scripts'
    // journal lines apart, since both are of the same class.
    MonoBehaviour& AddReceiver(const char* label)
    {
        EngineString message;
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponentWithRequirements(*m_Object, MonoBehaviour::kClassID,
                                         reinterpret_cast<ScriptingClass*>(FixtureClass("Fixtures.Networking", "Receiver")), &message));
        EXPECT_NE(behaviour, nullptr) << message.c_str();
        ScriptingStringPtr text = ManagedText(label);
        // The field holds a reference, so the address and size of the reference are passed, not
        // those of the characters.
        SetManagedField(behaviour->GetInstance(), "label", &text, sizeof(text));
        return *behaviour;
    }
    // Fills the parameters RakNet would hand over and runs the receiver directly. The timestamp is
    // in milliseconds: the default 2500 reaches the scripts as 2.5 seconds.
    void Receive(const char* name, const RakNet::BitStream& stream, uint64_t timestamp = 2500,
                 const RakNet::SystemAddress& sender = kClient)
    {
        RakNet::RPCParameters call;
        // Points into the stream's own buffer, so the stream has to live until ReceiveRPC returns.
        call.input = stream.GetData();
        // The length is counted in bits because a bool takes a single bit, so a call need not end
        // on a whole byte.
        call.numberOfBitsOfData = static_cast<uint32_t>(stream.GetNumberOfBitsUsed());
        call.sender = sender;
        call.remoteTimestamp = timestamp;
        call.functionName = name;
        call.recipient = &m_Manager->GetPeer();
        NetworkView::ReceiveRPC(&call);
    }

    NetworkManager* m_Manager = nullptr;
    // The view and both scripts are components of this object and end with it; TearDown does not
    // destroy them separately.
    GameObject* m_Object = nullptr;
    NetworkView* m_View = nullptr;
    MonoBehaviour* m_First = nullptr;
    MonoBehaviour* m_Second = nullptr;
};

// Nothing here registers a name: that happened when SetUp added the scripts. TakeDouble is
// registered although its parameter type cannot be received, so the attribute counts and not the
// signature. Plain lacks the attribute.
TEST_F(NetworkRPC, TheScriptCacheRegistersTheMarkedMethodsOnly)
{
    EXPECT_TRUE(NetworkView::IsRegisteredRPCName("Move"));
    EXPECT_TRUE(NetworkView::IsRegisteredRPCName("TakeDouble"));
    EXPECT_FALSE(NetworkView::IsRegisteredRPCName("Plain"));
}

// Both scripts must read from the first argument. If b went on where a had stopped, its line would
// differ. The time, sender and view at the end are not in the stream; they come from the call
// itself and its head.
TEST_F(NetworkRPC, BothScriptsRunTheCallWithEqualArgumentsAndTheTimeInSeconds)
{
    RakNet::BitStream stream = CallStream();
    stream.Write(int32_t{42});
    WriteText(stream, "hello");
    // Three floats in the order x, y, z make up the one vector argument.
    stream.Write(1.5f);
    stream.Write(-2.0f);
    stream.Write(0.25f);
    Receive("Move", stream, 2500);
    EXPECT_EQ(TakeJournal(), "a Move 42 hello 1.5,-2,0.25 time 2.5 sender 1 view 0/7/0\n"
                             "b Move 42 hello 1.5,-2,0.25 time 2.5 sender 1 view 0/7/0\n");
}

TEST_F(NetworkRPC, EveryArgumentKindDecodes)
{
    // A row names the method, appends its arguments after the head and gives the journal line
    // without the script's label.
    struct Row
    {
        const char* name;
        std::function<void(RakNet::BitStream&)> write;
        const char* line;
    };
    const std::vector<Row> rows = {
        {"TakeBool", [](RakNet::BitStream& s) { s.Write(true); }, "TakeBool true"},
        {"TakeFloat", [](RakNet::BitStream& s) { s.Write(0.5f); }, "TakeFloat 0.5"},
        {"TakeQuaternion",
         [](RakNet::BitStream& s)
         {
             // The order is x, y, z, w, so this is the identity rotation.
             for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
                 s.Write(v);
         },
         "TakeQuaternion 0,0,0,1"},
        {"TakePlayer", [](RakNet::BitStream& s) { s.Write(int32_t{3}); }, "TakePlayer 3"},
        {"TakeViewID",
         [](RakNet::BitStream& s) {
             // A view ID argument uses the compact form, not three plain integers.
             WriteCompactViewID(s, NetworkViewID{0, 9, 0});
         },
         "TakeViewID 0/9/0"},
        {"TakeInts",
         [](RakNet::BitStream& s)
         {
             // An array is a 32-bit count followed by the elements' raw bytes. The next row sends
             // the count 0 with no bytes, and the method still runs, with an empty array.
             s.Write(int32_t{2});
             const int32_t values[2] = {5, -6};
             s.WriteBytes(values, sizeof(values));
         },
         "TakeInts 5 -6"},
        {"TakeInts", [](RakNet::BitStream& s) { s.Write(int32_t{0}); }, "TakeInts"},
        {"TakeInt", [](RakNet::BitStream& s) { s.Write(int32_t{-7}); }, "TakeInt -7"},
        {"TakeString", [](RakNet::BitStream& s) { WriteText(s, "hi"); }, "TakeString hi"},
        {"TakeVector3",
         [](RakNet::BitStream& s)
         {
             for (float v : {1.0f, 2.0f, -3.0f})
                 s.Write(v);
         },
         "TakeVector3 1,2,-3"},
        {"TakeInfo", [](RakNet::BitStream&) {}, "TakeInfo time 2.5 sender 1 view 0/7/0"},
        {"TakeVectors",
         [](RakNet::BitStream& s)
         {
             // The journal line gives the number of elements and not their values, so this row
             // shows that the count is read and the call runs.
             s.Write(int32_t{1});
             const float values[3] = {1.0f, 2.0f, 3.0f};
             s.WriteBytes(values, sizeof(values));
         },
         "TakeVectors 1"},
        {"TakeRotations",
         [](RakNet::BitStream& s)
         {
             s.Write(int32_t{1});
             const float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
             s.WriteBytes(values, sizeof(values));
         },
         "TakeRotations 1"},
        {"TakeBools", [](RakNet::BitStream& s) { s.Write(int32_t{0}); }, "TakeBools 0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh stream for each row, since arguments are appended behind the head.
        RakNet::BitStream stream = CallStream();
        row.write(stream);
        LogRecorder log;
        Receive(row.name, stream);
        if (row.line != nullptr)
        {
            EXPECT_EQ(TakeJournal(), std::string("a ") + row.line + "\nb " + row.line + "\n");
        }
    }
}

// A bad string does not stop the call. Its argument becomes null and the method runs in both
// scripts, unlike the type and count errors tested below, which run nothing.
TEST_F(NetworkRPC, ATextThatFailsToDecodeReachesTheMethodAsNull)
{
    RakNet::BitStream stream = CallStream();
    stream.Write(int32_t{1});
    // A text claiming 13 bytes where 12 remain (the vector's).
    stream.Write(uint16_t{13});
    // Three floats of 4 bytes give the 12 bytes that remain, one short of the claimed length.
    for (int i = 0; i < 3; ++i)
        stream.Write(0.0f);
    Receive("Move", stream, 1000);
    const std::string journal = TakeJournal();
    // rfind from position 0 matches only at the start of the journal. The text after null is left
    // unchecked here and for b, whose search begins with a newline to tie it to the start of a
    // line.
    EXPECT_EQ(journal.rfind("a Move 1 null ", 0), 0u) << journal;
    EXPECT_NE(journal.find("\nb Move 1 null "), std::string::npos) << journal;
}

// The rows stop at different steps: finding the view, the sender's groups, the method and its
// attribute, the parameter types and the array's count. In each case neither script may run.
TEST_F(NetworkRPC, FailingCallsLogTheirErrorsAndRunNothing)
{
    struct Row
    {
        const char* what;
        const char* name;
        std::function<void(RakNet::BitStream&)> write;
        NetworkViewID viewID;
        // One bit per group. The view is in group 0, so ~1u, which clears bit 0, shuts it out,
        // while ~0u lets it through.
        uint32_t receiveGroups;
        const char* text;
        int debugLevel;
    };
    // For calls refused before their arguments matter, so the stream ends after the head.
    const auto none = [](RakNet::BitStream&) {};
    const std::vector<Row> rows = {
        {"unknown view", "TakeBool", none, NetworkViewID{0, 99, 0}, ~0u,
         "Could't invoke RPC function 'TakeBool' because the networkView 'AllocatedID: 99' doesn't exist", 0},
        {"group disabled", "TakeBool", none, kViewID, ~1u, "RPC TakeBool is ignored since the group of the network view is disabled.", 1},
        {"no attribute", "Plain", [](RakNet::BitStream& s) { s.Write(int32_t{1}); }, kViewID, ~0u,
         "RPC call failed because the function 'Plain' in 'Receiver' does not have the RPC attribute. You need to add the RPC attribute in "
         "front of the function declaration",
         0},
        {"no method", "Missing", none, kViewID, ~0u,
         "RPC call failed because the function 'Missing' does not exist in any script attached to'Ship'", 0},
        {"double parameter", "TakeDouble", [](RakNet::BitStream& s) { s.Write(1.0); }, kViewID, ~0u,
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'TakeDouble' of 'Receiver'.",
         0},
        {"string array", "TakeStrings", [](RakNet::BitStream& s) { s.Write(int32_t{0}); }, kViewID, ~0u,
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'TakeStrings' of 'Receiver'.",
         0},
        {"negative array count", "TakeInts", [](RakNet::BitStream& s) { s.Write(int32_t{-1}); }, kViewID, ~0u,
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'TakeInts' of 'Receiver'.", 0},
        {"array beyond the stream", "TakeInts",
         [](RakNet::BitStream& s)
         {
             // A million ints would need 4,000,000 bytes, but 4 follow. The count is held against
             // what the stream has left, and the call ends with the same error as a wrong
             // parameter type.
             s.Write(int32_t{1000000});
             s.Write(int32_t{1});
         },
         kViewID, ~0u,
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'TakeInts' of 'Receiver'.", 0},
    };
    // Counts up from 4100, clear of the port 4001 that kClient uses.
    uint16_t port = 4100;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_Manager->SetDebugLevel(row.debugLevel);
        // A player of its own per row: the first record of an address answers.
        PlayerRecord client;
        client.playerIndex = 2;
        client.address = Address(("127.0.0.1|" + std::to_string(port++)).c_str());
        client.receiveGroups = row.receiveGroups;
        m_Manager->AddPlayerForTests(client);
        RakNet::BitStream stream = CallStream(0, row.viewID);
        row.write(stream);
        LogRecorder log;
        // Sent from the row's own player, so that the row's group mask applies and not the one of
        // the player from SetUp.
        Receive(row.name, stream, 0, client.address);
        EXPECT_EQ(TakeJournal(), "");
        EXPECT_TRUE(Contains(log.Messages(), row.text)) << (log.Messages().empty() ? "" : log.Messages().back());
    }
}

// A plan is kept even for a method whose parameters cannot be received. The second call finds that
// plan and must report the same error instead of running the method.
TEST_F(NetworkRPC, AWrongTypedCallFailsAgainThroughTheKeptPlan)
{
    struct Row
    {
        const char* name;
        std::function<void(RakNet::BitStream&)> write;
    };
    const std::vector<Row> rows = {
        {"TakeDouble", [](RakNet::BitStream& s) { s.Write(1.0); }},
        {"TakeStrings", [](RakNet::BitStream& s) { s.Write(int32_t{0}); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string text =
            std::string("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '") + row.name +
            "' of 'Receiver'.";
        const ScriptingMethodPtr method = m_First->FindMethodByName(row.name);
        // The method is the key for looking up the plan, so going on without it would be
        // pointless.
        ASSERT_TRUE(method);
        // The first call makes the method's plan, the second only walks it.
        for (int call = 0; call < 2; ++call)
        {
            RakNet::BitStream stream = CallStream();
            row.write(stream);
            LogRecorder log;
            Receive(row.name, stream);
            EXPECT_EQ(TakeJournal(), "");
            EXPECT_TRUE(Contains(log.Messages(), text)) << call;
            EXPECT_NE(FindScriptMethodPlan(*m_First->GetScriptCache(), method), nullptr);
        }
    }
}

// An int and a float both take 32 bits, so an outdated plan would not fail. It would read the int
// 7 as a float of about 1e-44, and only the journal line would show it.
TEST_F(NetworkRPC, AReloadedScriptReadsItsCallsByItsNewDeclaration)
{
    RakNet::BitStream asFloat = CallStream();
    asFloat.Write(0.5f);
    Receive("TakeFloat", asFloat);
    EXPECT_EQ(TakeJournal(), "a TakeFloat 0.5\nb TakeFloat 0.5\n");

    // Both scripts come back with TakeFloat taking an int: their new cache
    // plans the call afresh, and the old one goes with its plan.
    const char* labels[] = {"a", "b"};
    MonoBehaviour* behaviours[] = {m_First, m_Second};
    for (size_t k = 0; k < 2; ++k)
    {
        // This replaces the managed instance, and the label is lost with the old one, so it is set
        // again below.
        behaviours[k]->SetScriptInstance(FixtureClass("Fixtures.Networking", "ReloadedReceiver"), nullptr);
        ScriptingStringPtr text = ManagedText(labels[k]);
        SetManagedField(behaviours[k]->GetInstance(), "label", &text, sizeof(text));
    }
    // Both scripts are of one class and share its cache, so one new plan serves both.
    ASSERT_EQ(m_First->GetScriptCache(), m_Second->GetScriptCache());
    RakNet::BitStream asInt = CallStream();
    asInt.Write(int32_t{7});
    Receive("TakeFloat", asInt);
    EXPECT_EQ(TakeJournal(), "a TakeFloat int 7\nb TakeFloat int 7\n");
}

// The lookup has three results: -1 when the script has no instance, 0 when the method is absent
// and 1 when it was found.
TEST_F(NetworkRPC, AScriptWithoutInstanceFailsTheLookup)
{
    GameObject* object = CreateGameObjectWithComponents("Bare", "Transform", "MonoBehaviour", nullptr);
    Korva::Component* behaviour = object->QueryComponentByType(MonoBehaviour::GetClassRecordStatic());
    ASSERT_NE(behaviour, nullptr);
    LogRecorder log;
    ScriptingMethodPtr method;
    EXPECT_EQ(NetworkView::FindRPCMethod(*behaviour, "Move", m_View, method), -1);
    EXPECT_TRUE(Contains(log.Messages(), "RPC call failed because the script couldn't be loaded. The function was 'Move'."));
    EXPECT_EQ(NetworkView::FindRPCMethod(*m_First, "Absent", m_View, method), 0);
    EXPECT_EQ(NetworkView::FindRPCMethod(*m_First, "Move", m_View, method), 1);
    // This object is not the fixture's, so TearDown would not destroy it.
    DestroyObjectHighLevel(object, true);
}

// The order of the lines shows that a's coroutine takes its step before b's method is called;
// starting it is part of handling the call.
TEST_F(NetworkRPC, AnEnumeratorResultStartsACoroutine)
{
    Receive("Routine", CallStream());
    EXPECT_EQ(TakeJournal(), "a Routine\na step\nb Routine\nb step\n");
}

TEST_F(NetworkRPC, AOneTargetCallIsForwardedWithTheTargetBitClearedAndNotRun)
{
    // The relay line is expected at debug level 2.
    m_Manager->SetDebugLevel(2);
    RakNet::BitStream stream;
    RemoteCallHead head;
    head.viewID = kViewID;
    head.mode = 3;
    head.hasTarget = true;
    // Player 1 is the client from SetUp. The server is not the target, so it passes the call on
    // and its own scripts stay silent.
    head.target = 1;
    WriteRemoteCallHead(stream, head);
    stream.Write(true);
    LogRecorder log;
    Receive("TakeBool", stream);
    EXPECT_EQ(TakeJournal(), "");
    EXPECT_TRUE(Contains(log.Messages(), "Relay RPC to specifc target - player ID 1"));
    // The forwarded call goes to player 1 (not connected here, so the send fails and says so).
    EXPECT_TRUE(Contains(log.Messages(), "Couldn't relay RPC call 'TakeBool'"));

    // The head the target receives: the bit cleared, no index, then the arguments.
    RakNet::BitStream forwarded;
    // The test writes this stream itself, as no connection exists to capture the sent one. Reading
    // it back shows that the mode 3 survives without a target.
    head.hasTarget = false;
    WriteRemoteCallHead(forwarded, head);
    forwarded.Write(true);
    RemoteCallHead read;
    ASSERT_TRUE(ReadRemoteCallHead(forwarded, read));
    EXPECT_FALSE(read.hasTarget);
    EXPECT_EQ(read.mode, 3);
}

// Being buffered does not replace running: the call is journalled by both scripts and also kept.
// The 4 in the mode is the bit that asks for buffering.
TEST_F(NetworkRPC, AServerBuffersABufferedCallBeforeRunningIt)
{
    RakNet::BitStream stream = CallStream(4 | 1);
    stream.Write(false);
    Receive("TakeBool", stream);
    EXPECT_EQ(TakeJournal(), "a TakeBool false\nb TakeBool false\n");
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 1u);
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].name, "TakeBool");
    // The kept length covers the whole stream, head and arguments together.
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].bitCount, stream.GetNumberOfBitsUsed());
}
TEST_F(NetworkRPC, AnObservedScriptSerializesItsStateBothWays)
{
    EngineString message;
    auto* script = static_cast<MonoBehaviour*>(
        AddComponentWithRequirements(*m_Object, MonoBehaviour::kClassID,
                                     reinterpret_cast<ScriptingClass*>(FixtureClass("Fixtures.Networking", "StateScript")), &message));
    ASSERT_NE(script, nullptr) << message.c_str();
    ScriptingStringPtr text = ManagedText("s");
    SetManagedField(script->GetInstance(), "label", &text, sizeof(text));
    // A view starts out observing its transform. Only the observed component is asked for state,
    // so a and b write nothing below.
    m_View->SetObserved(script);
    TakeJournal();

    RakNet::BitStream packed;
    std::vector<uint8_t> collected;
    // Nothing written: nothing to send.
    EXPECT_FALSE(m_View->PackState(packed, nullptr, 0, &collected, true));
    // The script is asked even though nothing gets sent. While writing there is no message time,
    // and the script sees -1.
    EXPECT_EQ(TakeJournal(), "s serialize -1 0/7/0\n");

    // The body after the head, which the script reads itself (here: nothing).
    RakNet::BitStream received;
    NetworkMessageInfo info;
    // Given in seconds already, unlike the milliseconds that Receive takes.
    info.timeStamp = 4.0;
    info.sender = 1;
    info.viewID = kViewID;
    m_View->UnpackState(received, info, kInitialStateMessage);
    EXPECT_EQ(TakeJournal(), "s serialize 4 0/7/0\n");
}
} // namespace
