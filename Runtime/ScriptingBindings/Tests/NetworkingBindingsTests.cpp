// The internal-call bodies of legacy networking, called through the generated
// stubs the way converted code calls them, over a fake of the network manager
// and its bit streams.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Networking.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Strings/Format.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using module_bindings_testing::Utf8;

// The fake's stream: its direction and what a read gives.
struct FakeBitStream
{
    // False means writing, so a default record is a writing stream. True makes the Serialize
    // overrides copy from the record into the caller's value; false copies the caller's value into
    // the record. The tests flip it on a live record, and the next call follows the new direction.
    bool reading = false;
    // Values a read hands out; what a write sent.
    int32_t number = 0;
    // Used by the string overload alone. The other overloads share the number above, whatever
    // their type.
    EngineString text;
    // Overwritten by the float, quaternion and vector overloads, so a test has to check it after
    // each call rather than once at the end.
    float maximumDelta = 0.0f;
    // One entry per serialize call, in call order, naming the overload that ran. It shows that a
    // body reached the overload for its own type, since several overloads read the same number.
    std::vector<std::string> calls;
};

// The BitStream the bodies hand over is really the address of a FakeBitStream that NewBitStream
// stored in the managed object. The cast undoes that, so it holds only for records stored that
// way. No member of BitStream may be touched through the original reference.
FakeBitStream& AsFakeStream(BitStream& stream)
{
    return *reinterpret_cast<FakeBitStream*>(&stream);
}

const FakeBitStream& AsFakeStream(const BitStream& stream)
{
    return *reinterpret_cast<const FakeBitStream*>(&stream);
}

// Reading gives the stream's value; writing records the value.
template <class T> void SerializeThrough(FakeBitStream& stream, T& value, const char* name)
{
    // Recorded before the direction is looked at, so reads and writes both leave an entry.
    stream.calls.push_back(name);
    // All types pass through one int32_t. A stored 42 is read as u'*' by the char16_t overload and
    // as 42.0f by the float one, and a written true is stored as 1. A written float would lose its
    // fraction, so tests should write whole numbers.
    if (stream.reading)
        value = static_cast<T>(stream.number);
    else
        stream.number = static_cast<int32_t>(value);
}

// Answers are either fixed and distinct or computed from the argument, so a body that calls the
// wrong query or passes the wrong player gives a visibly different result. The view identifier
// queries also record what they were given.
class FakeNetworking : public NetworkingServices
{
public:
    EngineString NetworkPlayerGetIPAddress(int32_t player) override { return Format("ip of %d", player); }
    // Player 2 gives 1002, which cannot be mistaken for the fixed external and local ports.
    int32_t NetworkPlayerGetPort(int32_t player) override { return 1000 + player; }
    EngineString NetworkPlayerGetExternalIP() override { return "external ip"; }
    int32_t NetworkPlayerGetExternalPort() override { return 25000; }
    EngineString NetworkPlayerGetLocalIP() override { return "local ip"; }
    int32_t NetworkPlayerGetLocalPort() override { return 25001; }
    int32_t NetworkPlayerGetPlayerIndex() override { return 3; }
    EngineString NetworkPlayerGetGUID(int32_t player) override { return Format("guid of %d", player); }
    EngineString NetworkPlayerGetLocalGUID() override { return "local guid"; }

    bool NetworkViewIDIsMine(const NetworkViewID& id) override
    {
        seen.push_back(id);
        // Depends on the kind alone, so the answer shows that the last field of the identifier
        // arrived.
        return id.kind == 1;
    }
    int32_t NetworkViewIDGetOwner(const NetworkViewID& id) override
    {
        seen.push_back(id);
        // Identifier 5 gives owner 105. The offset keeps the owner apart from the identifier
        // itself.
        return id.identifier + 100;
    }
    EngineString NetworkViewIDGetString(const NetworkViewID& id) override
    {
        seen.push_back(id);
        return Format("AllocatedID: %d", id.identifier);
    }
    bool NetworkViewIDCompare(const NetworkViewID& a, const NetworkViewID& b) override
    {
        // Both arguments are recorded, first one first, so one comparison adds two entries and
        // swapped arguments would show.
        seen.push_back(a);
        seen.push_back(b);
        // The level prefix and the kind take no part, so two identifiers that differ only in those
        // count as equal here.
        return a.identifier == b.identifier;
    }
    Object* FindNetworkView(const NetworkViewID& id) override
    {
        seen.push_back(id);
        // Identifier 5 is the single known one, and even it gives null until a test sets the view.
        return id.identifier == 5 ? view : nullptr;
    }

    bool BitStreamIsReading(const BitStream& stream) override { return AsFakeStream(stream).reading; }
    // The value is a real bool here, while the managed side passes an int32_t. The conversion in
    // both directions is therefore the body's work, not the fake's.
    void BitStreamSerializeb(BitStream& stream, bool& value) override { SerializeThrough(AsFakeStream(stream), value, "b"); }
    void BitStreamSerializec(BitStream& stream, char16_t& value) override { SerializeThrough(AsFakeStream(stream), value, "c"); }
    void BitStreamSerializes(BitStream& stream, int16_t& value) override { SerializeThrough(AsFakeStream(stream), value, "s"); }
    void BitStreamSerializei(BitStream& stream, int32_t& value) override { SerializeThrough(AsFakeStream(stream), value, "i"); }
    void BitStreamSerializef(BitStream& stream, float& value, float maximumDelta) override
    {
        AsFakeStream(stream).maximumDelta = maximumDelta;
        SerializeThrough(AsFakeStream(stream), value, "f");
    }
    void BitStreamSerializeq(BitStream& stream, Quaternionf& value, float maximumDelta) override
    {
        AsFakeStream(stream).maximumDelta = maximumDelta;
        // Only w passes through the stream. The other three components stay as the caller had
        // them, which lets a test see that the body keeps the whole value and does not rebuild it.
        SerializeThrough(AsFakeStream(stream), value.w, "q");
    }
    void BitStreamSerializev(BitStream& stream, Vector3f& value, float maximumDelta) override
    {
        AsFakeStream(stream).maximumDelta = maximumDelta;
        // As with the quaternion, one component changes: y is exchanged, x and z are left alone.
        SerializeThrough(AsFakeStream(stream), value.y, "v");
    }
    // The level prefix and the kind are left alone, so reading 42 into {1, 2, 3} gives {1, 42, 3}.
    void BitStreamSerializen(BitStream& stream, NetworkViewID& id) override { SerializeThrough(AsFakeStream(stream), id.identifier, "n"); }
    void BitStreamSerialize(BitStream& stream, EngineString& value) override
    {
        FakeBitStream& fake = AsFakeStream(stream);
        // Strings cannot go through the shared number, so this overload repeats the
        // record-then-copy steps of SerializeThrough with the text field.
        fake.calls.push_back("string");
        if (fake.reading)
            value = fake.text;
        else
            fake.text = value;
    }

    // Identifiers in the order the manager received them, across all the view identifier queries
    // and the view lookup.
    std::vector<NetworkViewID> seen;
    Object* view = nullptr;
};

// Installs a fresh fake for each test, since googletest makes a new fixture object per test. No
// recorded identifier or installed view carries over from one test to the next.
class NetworkingBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        SetNetworkingServices(&networking);
    }

    void TearDown() override
    {
        // Uninstalled first, so that nothing can reach the fake while the base class destroys the
        // test's objects or after the fixture is gone. Tests that already set the services to null
        // themselves are not disturbed by a second time.
        SetNetworkingServices(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // A managed bit stream holding the record (none for null).
    static KorvaEngine_BitStream* NewBitStream(FakeBitStream* record)
    {
        ScriptingObjectPtr stream = scripting_object_new(behaviour_testing::EngineClass("BitStream"));
        EXPECT_NE(nullptr, stream);
        // The managed object refers to the record and does not copy it: the tests change the
        // record after this and see the change in the next call. The record must therefore outlive
        // the calls made on the stream.
        korva::bindings::StoreRecord(stream, record);
        return reinterpret_cast<KorvaEngine_BitStream*>(stream);
    }

    // Arguments follow the field order of the native identifier: level prefix, identifier, kind.
    static KorvaEngine_NetworkViewID ViewID(int32_t levelPrefix, int32_t identifier, int32_t kind)
    {
        KorvaEngine_NetworkViewID id{};
        const NetworkViewID native{levelPrefix, identifier, kind};
        // The managed and the native identifier must have the same size and field order, because
        // the bytes are copied as they are. The copy takes its length from the managed type, so a
        // field added there alone would read past the native value.
        std::memcpy(&id, &native, sizeof(id));
        return id;
    }

    // Owned by the fixture while the networking services hold a plain pointer to it, hence the
    // reset in TearDown.
    FakeNetworking networking;
};

// ---- Players and view identifiers --------------------------------------------------------

TEST_F(NetworkingBindingsTest, PlayerQueriesAskTheManagerByIndex)
{
    EXPECT_EQ("ip of 2", Utf8(KorvaEngine_NetworkPlayer_Internal_GetIPAddress(2, nullptr)));
    EXPECT_EQ(1002, KorvaEngine_NetworkPlayer_Internal_GetPort(2, nullptr));
    EXPECT_EQ("external ip", Utf8(KorvaEngine_NetworkPlayer_Internal_GetExternalIP(nullptr)));
    EXPECT_EQ(25000, KorvaEngine_NetworkPlayer_Internal_GetExternalPort(nullptr));
    EXPECT_EQ("local ip", Utf8(KorvaEngine_NetworkPlayer_Internal_GetLocalIP(nullptr)));
    EXPECT_EQ(25001, KorvaEngine_NetworkPlayer_Internal_GetLocalPort(nullptr));
    EXPECT_EQ(3, KorvaEngine_NetworkPlayer_Internal_GetPlayerIndex(nullptr));
    EXPECT_EQ("guid of 4", Utf8(KorvaEngine_NetworkPlayer_Internal_GetGUID(4, nullptr)));
    EXPECT_EQ("local guid", Utf8(KorvaEngine_NetworkPlayer_Internal_GetLocalGUID(nullptr)));

    // Without networking the strings are empty, not null, and nobody plays.
    SetNetworkingServices(nullptr);
    System_String* none = KorvaEngine_NetworkPlayer_Internal_GetIPAddress(2, nullptr);
    // Stops the test here on null, before the text is read from it.
    ASSERT_NE(nullptr, none);
    EXPECT_EQ("", Utf8(none));
    EXPECT_EQ(-1, KorvaEngine_NetworkPlayer_Internal_GetPlayerIndex(nullptr));
}

TEST_F(NetworkingBindingsTest, ViewIdentifiersReachTheManagerUnchanged)
{
    // Starts with -1 in all fields, so a body that wrote nothing, or only some fields, would fail
    // the byte comparison with zero below.
    KorvaEngine_NetworkViewID unassigned = ViewID(-1, -1, -1);
    KorvaEngine_NetworkViewID_INTERNAL_get_unassigned(&unassigned, nullptr);
    const KorvaEngine_NetworkViewID zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &unassigned, sizeof(zero))) << "every field is zero";

    // The two differ in identifier and in kind, so ownership, text and comparison each come out
    // differently for them.
    KorvaEngine_NetworkViewID mine = ViewID(2, 5, 1);
    KorvaEngine_NetworkViewID other = ViewID(2, 6, 0);
    EXPECT_TRUE(KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_IsMine(&mine, nullptr));
    EXPECT_FALSE(KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_IsMine(&other, nullptr));
    KorvaEngine_NetworkPlayer owner{};
    KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_GetOwner(&mine, &owner, nullptr);
    EXPECT_EQ(105, owner.index);
    EXPECT_EQ("AllocatedID: 6", Utf8(KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_GetString(&other, nullptr)));
    EXPECT_FALSE(KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(&mine, &other, nullptr));
    // Two from the ownership checks, one each from the owner and the text, two from the
    // comparison. It is an assertion because the loop below indexes an expected array of exactly
    // six.
    ASSERT_EQ(6u, networking.seen.size());
    const NetworkViewID expected[] = {{2, 5, 1}, {2, 6, 0}, {2, 5, 1}, {2, 6, 0}, {2, 5, 1}, {2, 6, 0}};
    for (size_t i = 0; i < networking.seen.size(); ++i)
        EXPECT_EQ(expected[i], networking.seen[i]) << "call " << i;

    // Without a manager equal identifiers still compare equal.
    SetNetworkingServices(nullptr);
    // A copy at another address, so the comparison has to be by value and not by pointer.
    KorvaEngine_NetworkViewID same = mine;
    EXPECT_TRUE(KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(&mine, &same, nullptr));
    EXPECT_FALSE(KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(&mine, &other, nullptr));
}

TEST_F(NetworkingBindingsTest, ViewsAreFoundAsTheirWrappersAndTheNullViewIsNull)
{
    Object& view = NewStandIn<NetworkView>();
    // From here the fake finds this view for identifier 5. Identifier 9 stays unknown, and its
    // null must reach the script as a null reference, not as a wrapper around nothing.
    networking.view = &view;
    KorvaEngine_NetworkViewID known = ViewID(0, 5, 1);
    KorvaEngine_NetworkViewID unknown = ViewID(0, 9, 1);
    KorvaEngine_NetworkView* found = KorvaEngine_NetworkView_INTERNAL_CALL_Find(&known, nullptr);
    EXPECT_EQ(ScriptingWrapperFor(&view), reinterpret_cast<ScriptingObjectPtr>(found));
    EXPECT_EQ(behaviour_testing::EngineClass("NetworkView"), scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(found)));
    EXPECT_EQ(nullptr, KorvaEngine_NetworkView_INTERNAL_CALL_Find(&unknown, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_NetworkMessageInfo_NullNetworkView(nullptr));
}

// ---- Bit streams -------------------------------------------------------------------------

TEST_F(NetworkingBindingsTest, EveryBitStreamCallWithoutAStreamRaisesCheckPtr)
{
    // A live managed stream with no record behind it. That differs from the null stream in the
    // last three cases, and both must raise the same way.
    KorvaEngine_BitStream* empty = NewBitStream(nullptr);
    int32_t number = 0;
    char16_t character = 0;
    int16_t shortNumber = 0;
    float real = 0.0f;
    System_String* text = nullptr;
    KorvaEngine_Quaternion rotation{};
    KorvaEngine_Vector3 vector{};
    KorvaEngine_NetworkViewID id{};
    // The calls are lambdas, so nothing runs until ExpectRaises goes through the table. They
    // capture the locals above by reference, which is why those are declared first and stay in
    // scope.
    const module_bindings_testing::RaiseCase cases[] = {
        {"Serializeb", [&] { KorvaEngine_BitStream_Serializeb(empty, &number, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"Serializec", [&] { KorvaEngine_BitStream_Serializec(empty, &character, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"Serializes", [&] { KorvaEngine_BitStream_Serializes(empty, &shortNumber, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"Serializei", [&] { KorvaEngine_BitStream_Serializei(empty, &number, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"Serializef", [&] { KorvaEngine_BitStream_Serializef(empty, &real, 0.5f, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"Serializeq", [&] { KorvaEngine_BitStream_INTERNAL_CALL_Serializeq(empty, &rotation, 0.5f, nullptr); }, "NullReferenceException",
         "CHECK_PTR"},
        {"Serializev", [&] { KorvaEngine_BitStream_INTERNAL_CALL_Serializev(empty, &vector, 0.5f, nullptr); }, "NullReferenceException",
         "CHECK_PTR"},
        {"Serializen", [&] { KorvaEngine_BitStream_INTERNAL_CALL_Serializen(empty, &id, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"isReading", [&] { KorvaEngine_BitStream_get_isReading(empty, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"isWriting", [&] { KorvaEngine_BitStream_get_isWriting(empty, nullptr); }, "NullReferenceException", "CHECK_PTR"},
        {"Serialize(string)", [&] { KorvaEngine_BitStream_Serialize_StringRef(empty, &text, nullptr); }, "NullReferenceException",
         "CHECK_PTR"},
        // The static forms take the stream as an argument, which may be null.
        {"Serializeq of null", [&] { KorvaEngine_BitStream_INTERNAL_CALL_Serializeq(nullptr, &rotation, 0.5f, nullptr); },
         "NullReferenceException", "CHECK_PTR"},
        {"Serializev of null", [&] { KorvaEngine_BitStream_INTERNAL_CALL_Serializev(nullptr, &vector, 0.5f, nullptr); },
         "NullReferenceException", "CHECK_PTR"},
        {"Serializen of null", [&] { KorvaEngine_BitStream_INTERNAL_CALL_Serializen(nullptr, &id, nullptr); }, "NullReferenceException",
         "CHECK_PTR"},
    };
    module_bindings_testing::ExpectRaises(cases);
}

TEST_F(NetworkingBindingsTest, BooleansTravelAsIntegersAndComeBackAsZeroOrOne)
{
    FakeBitStream record;
    KorvaEngine_BitStream* stream = NewBitStream(&record);
    // Neither 0 nor 1, to show the normalising: 5 becomes true, is stored as 1, and 1 is written
    // back to the caller even though the stream is writing.
    int32_t value = 5;
    KorvaEngine_BitStream_Serializeb(stream, &value, nullptr);
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, record.number) << "sent as true";

    record.reading = true;
    record.number = 0;
    // Any nonzero start will do; it shows that the 0 really came from the stream.
    value = 7;
    KorvaEngine_BitStream_Serializeb(stream, &value, nullptr);
    EXPECT_EQ(0, value);
    EXPECT_TRUE(KorvaEngine_BitStream_get_isReading(stream, nullptr));
    EXPECT_FALSE(KorvaEngine_BitStream_get_isWriting(stream, nullptr));
    // Changes the record behind the same managed stream. Both properties must follow, so the
    // direction has to be asked for on each call and not remembered.
    record.reading = false;
    EXPECT_FALSE(KorvaEngine_BitStream_get_isReading(stream, nullptr));
    EXPECT_TRUE(KorvaEngine_BitStream_get_isWriting(stream, nullptr));
}

TEST_F(NetworkingBindingsTest, ValuesAreReadIntoTheirPlaceOrWrittenFromIt)
{
    FakeBitStream record;
    record.reading = true;
    // Differs from all the starting values below, so an unchanged variable cannot pass. As a
    // UTF-16 unit 42 is the asterisk.
    record.number = 42;
    KorvaEngine_BitStream* stream = NewBitStream(&record);
    char16_t character = u'a';
    int16_t shortNumber = 1;
    int32_t number = 1;
    float real = 1.0f;
    KorvaEngine_Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    KorvaEngine_Vector3 vector{1.0f, 2.0f, 3.0f};
    KorvaEngine_NetworkViewID id = ViewID(1, 2, 3);
    KorvaEngine_BitStream_Serializec(stream, &character, nullptr);
    KorvaEngine_BitStream_Serializes(stream, &shortNumber, nullptr);
    KorvaEngine_BitStream_Serializei(stream, &number, nullptr);
    // The three calls that take a maximum delta use 0.125, 0.25 and 0.5, so a value left from the
    // previous call would be noticed. All three are exact in binary, which allows plain equality.
    KorvaEngine_BitStream_Serializef(stream, &real, 0.125f, nullptr);
    EXPECT_EQ(0.125f, record.maximumDelta);
    KorvaEngine_BitStream_INTERNAL_CALL_Serializeq(stream, &rotation, 0.25f, nullptr);
    EXPECT_EQ(0.25f, record.maximumDelta);
    KorvaEngine_BitStream_INTERNAL_CALL_Serializev(stream, &vector, 0.5f, nullptr);
    EXPECT_EQ(0.5f, record.maximumDelta);
    KorvaEngine_BitStream_INTERNAL_CALL_Serializen(stream, &id, nullptr);
    EXPECT_EQ(u'*', character);
    EXPECT_EQ(42, shortNumber);
    EXPECT_EQ(42, number);
    EXPECT_EQ(42.0f, real);
    EXPECT_EQ(42.0f, rotation.w);
    EXPECT_EQ(0.0f, rotation.x) << "the rest of the value is kept";
    EXPECT_EQ(42.0f, vector.y);
    EXPECT_EQ(3.0f, vector.z);
    NetworkViewID readID;
    // The reverse of the byte copy in ViewID, with the same need for equal layouts.
    std::memcpy(static_cast<void*>(&readID), &id, sizeof(readID));
    EXPECT_EQ((NetworkViewID{1, 42, 3}), readID);
    EXPECT_EQ((std::vector<std::string>{"c", "s", "i", "f", "q", "v", "n"}), record.calls);

    record.reading = false;
    // A negative number shows that the sign survives the way out, and that writing leaves the
    // caller's variable as it was.
    number = -9;
    KorvaEngine_BitStream_Serializei(stream, &number, nullptr);
    EXPECT_EQ(-9, record.number);
    EXPECT_EQ(-9, number);
}

TEST_F(NetworkingBindingsTest, StringsAreSentAsTheyAreAndReplacedWhenRead)
{
    FakeBitStream record;
    KorvaEngine_BitStream* stream = NewBitStream(&record);
    System_String* sent = ManagedString("hello");
    System_String* value = sent;
    KorvaEngine_BitStream_Serialize_StringRef(stream, &value, nullptr);
    EXPECT_EQ("hello", std::string(record.text.c_str()));
    // Compares references, not text: a body that made an equal new string would fail.
    EXPECT_EQ(sent, value) << "a writing stream leaves the string alone";

    value = nullptr;
    // Filled beforehand, so the empty text checked below must have come from this call.
    record.text = "left";
    KorvaEngine_BitStream_Serialize_StringRef(stream, &value, nullptr);
    EXPECT_EQ("", std::string(record.text.c_str())) << "null is sent as empty";
    EXPECT_EQ(nullptr, value);

    record.reading = true;
    record.text = "from the peer";
    value = sent;
    KorvaEngine_BitStream_Serialize_StringRef(stream, &value, nullptr);
    EXPECT_EQ("from the peer", Utf8(value));
    // Reading puts a new string into the reference. The old string object keeps its text, as other
    // holders of it expect.
    EXPECT_EQ("hello", Utf8(sent));
}
} // namespace
