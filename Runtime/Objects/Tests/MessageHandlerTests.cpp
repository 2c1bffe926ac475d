// The message table on a registry, class tree and message list of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Strings/Format.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Handlers are plain functions, so they report their calls here. Some add a number, which shows
// what reached them.
std::vector<std::string> s_Calls;

// Reads the payload, so the recorded text proves that the data arrived as well as the call.
void RootAlpha(Object*, int32_t, MessageData& data)
{
    s_Calls.push_back("RootAlpha " + std::to_string(data.GetData<int32_t>()));
}
void RootBeta(Object*, int32_t, MessageData&)
{
    s_Calls.push_back("RootBeta");
}
void DerivedAlpha(Object*, int32_t, MessageData&)
{
    s_Calls.push_back("DerivedAlpha");
}
// One function serves many messages, so it records which index it was called with.
void ScriptDefault(Object*, int32_t messageIndex, MessageData&)
{
    s_Calls.push_back("ScriptDefault " + std::to_string(messageIndex));
}
// Index 0 is OnAlpha once the fixture's messages are numbered.
bool ScriptHasOnlyAlpha(Object*, int32_t messageIndex)
{
    return messageIndex == 0;
}

// Sets up two pseudo-types, a tree of six classes under Root and four messages, all numbered
// before a test begins. A test then registers its handlers and calls Initialize, after which the
// table can be queried.
class MessageTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        // Registered so that messages and handlers have parameter classes to name; they stand
        // outside Root's tree.
        m_Registry.RegisterPseudoType(100000, m_Int, "int", "");
        m_Registry.RegisterPseudoType(100002, m_Float, "float", "");
        Register(m_Root, 0, "Root", nullptr);
        Register(m_Derived, 1, "Derived", &m_Root);
        Register(m_Leaf, 2, "Leaf", &m_Derived);
        Register(m_Scripted, 3, "Scripted", &m_Root);
        Register(m_ScriptedChild, 4, "ScriptedChild", &m_Scripted);
        Register(m_Typed, 5, "Typed", &m_Root);
        m_Registry.AssignRuntimeTypeIndices();

        // Deliberately not in name order, so the indices the tests expect can only come from
        // sorting.
        m_List.push_back(&m_Beta);
        m_List.push_back(&m_AlphaLonger);
        m_List.push_back(&m_Hidden);
        m_List.push_back(&m_Alpha);
        // Writes the indices into the identifiers. Handlers have to be registered after this,
        // because one for a message without an index is refused.
        m_Handler.InitializeMessageIdentifiers(m_Registry, m_Root, m_List);
    }

    void Register(ClassRecord& record, int32_t classID, const char* name, const ClassRecord* base)
    {
        ClassRegistration registration;
        registration.record.base = base;
        registration.record.className = name;
        registration.record.classID = classID;
        registration.staticRecord = &record;
        m_Registry.RegisterClass(registration);
    }

    // An index of -1 turns into 4294967295 in the cast and so lies beyond the table.
    bool Supported(const ClassRecord& type, const MessageIdentifier& message) const
    {
        return m_Handler.IsSupported(static_cast<uint32_t>(type.runtimeTypeIndex), static_cast<uint32_t>(message.messageIndex));
    }

    ClassRegistry m_Registry;
    ClassRecord m_Int, m_Float, m_Root, m_Derived, m_Leaf, m_Scripted, m_ScriptedChild, m_Typed;
    // Indices start at -1 and are filled in by the numbering. OnAlpha alone declares a parameter
    // class, and OnAlpha and OnAlphaLonger are the two messages sent to scripts.
    MessageIdentifier m_Alpha{"OnAlpha", nullptr, -1, &m_Int, MessageIdentifier::kSendToScripts};
    MessageIdentifier m_AlphaLonger{"OnAlphaLonger", nullptr, -1, nullptr, MessageIdentifier::kSendToScripts};
    MessageIdentifier m_Beta{"OnBeta", nullptr, -1, nullptr, MessageIdentifier::kNoOptions};
    MessageIdentifier m_Hidden{"OnHidden", nullptr, -1, nullptr, MessageIdentifier::kNotInMessageTable};
    dynamic_array<MessageIdentifier*> m_List{MemLabel::Default};
    MessageHandler m_Handler;
};

TEST_F(MessageTableTest, MessagesAreNumberedByNameAndHiddenOnesKeepMinusOne)
{
    EXPECT_EQ(m_Alpha.messageIndex, 0);
    EXPECT_EQ(m_AlphaLonger.messageIndex, 1) << "a name that begins another comes first";
    EXPECT_EQ(m_Beta.messageIndex, 2);
    EXPECT_EQ(m_Hidden.messageIndex, -1);
    m_Handler.Initialize();
    EXPECT_EQ(m_Handler.GetMessageCount(), 3u);
    EXPECT_STREQ(m_Handler.GetMessageName(1), "OnAlphaLonger");
    EXPECT_EQ(m_Handler.GetMessageIdentifier(0).parameterClass, &m_Int);
    EXPECT_EQ(m_Handler.GetMessageIdentifier(0).messageIndex, 0);
    // Three messages use 0 to 2; an index past them gives an identifier that counts as unnumbered.
    EXPECT_EQ(m_Handler.GetMessageIdentifier(3).messageIndex, -1);
}

// A class uses the handler of its nearest base that has one, and a default handler fills in only
// where none is inherited.
TEST_F(MessageTableTest, NearestHandlerWinsAndDefaultsCoverScriptMessages)
{
    m_Handler.RegisterMessageCallback(m_Root, m_Alpha, &RootAlpha, &m_Int);
    m_Handler.RegisterMessageCallback(m_Root, m_Beta, &RootBeta, nullptr);
    m_Handler.RegisterMessageCallback(m_Derived, m_Alpha, &DerivedAlpha, &m_Int);
    m_Handler.SetClassDefaultHandlers(m_Scripted, &ScriptDefault, &ScriptHasOnlyAlpha);
    m_Handler.Initialize();
    // Eight types are registered, and the two pseudo-types lie outside Root's tree, which leaves
    // six entries.
    EXPECT_EQ(m_Handler.GetClassCount(), m_Registry.GetRuntimeTypeCount() - 2) << "entries cover the base class's range";

    struct Case
    {
        const ClassRecord* type;
        const MessageIdentifier* message;
        bool supported;
        const char* call;
    };
    // Leaf registers nothing: it gets OnAlpha from Derived, the nearer base, and OnBeta from Root.
    // Scripted shows that an inherited handler comes before its own default.
    const Case cases[] = {
        {&m_Root, &m_Alpha, true, "RootAlpha 7"},
        {&m_Root, &m_AlphaLonger, false, nullptr},
        {&m_Derived, &m_Alpha, true, "DerivedAlpha"},
        {&m_Leaf, &m_Alpha, true, "DerivedAlpha"},
        {&m_Leaf, &m_Beta, true, "RootBeta"},
        {&m_Typed, &m_Beta, true, "RootBeta"},
        // Scripted inherits Root's handlers and has its default for the rest.
        {&m_Scripted, &m_Alpha, true, "RootAlpha 7"},
        {&m_Scripted, &m_AlphaLonger, true, "ScriptDefault 1"},
        {&m_ScriptedChild, &m_AlphaLonger, true, "ScriptDefault 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type->className) + " " + c.message->name);
        EXPECT_EQ(Supported(*c.type, *c.message), c.supported);
        // Unsupported messages are only queried, never sent.
        if (c.call == nullptr)
            continue;
        s_Calls.clear();
        MessageData data;
        data.SetData<int32_t>(7, &m_Int);
        // The object may be null here because none of the handlers looks at it.
        m_Handler.HandleMessage(nullptr, c.type->runtimeTypeIndex, c.message->messageIndex, data);
        EXPECT_EQ(s_Calls, std::vector<std::string>{c.call});
    }
    EXPECT_FALSE(m_Handler.IsSupported(0, 3)) << "beyond the numbered messages";
    EXPECT_FALSE(m_Handler.IsSupported(m_Handler.GetClassCount(), 0)) << "beyond the classes";
}

// Gives one class a default handler and nothing else, to separate what the table supports from
// what the class's own check accepts.
TEST_F(MessageTableTest, OnlyDefaultHandlerGetsScriptMessagesOnly)
{
    ClassRecord lone;
    Register(lone, 9, "ZLone", &m_Root);
    // The fixture has already numbered classes and messages, so both steps are repeated, in the
    // same order, to take in the added class.
    m_Registry.AssignRuntimeTypeIndices();
    m_Handler.InitializeMessageIdentifiers(m_Registry, m_Root, m_List);
    m_Handler.SetClassDefaultHandlers(lone, &ScriptDefault, &ScriptHasOnlyAlpha);
    m_Handler.Initialize();

    EXPECT_TRUE(Supported(lone, m_Alpha));
    // The table only records that a default handler exists; ScriptHasOnlyAlpha is not asked until
    // CanHandleMessage, which then refuses this message.
    EXPECT_TRUE(Supported(lone, m_AlphaLonger));
    EXPECT_FALSE(Supported(lone, m_Beta)) << "not a script message";
    // The can-handle check decides for script messages.
    EXPECT_TRUE(m_Handler.CanHandleMessage(lone.runtimeTypeIndex, nullptr, m_Alpha));
    EXPECT_FALSE(m_Handler.CanHandleMessage(lone.runtimeTypeIndex, nullptr, m_AlphaLonger));
    EXPECT_FALSE(m_Handler.CanHandleMessage(lone.runtimeTypeIndex, nullptr, m_Beta));
    // Root has neither a handler nor a default, and a default set on a class below it does not
    // reach up.
    EXPECT_FALSE(m_Handler.CanHandleMessage(m_Root.runtimeTypeIndex, nullptr, m_Alpha));
}

// A handler that names a parameter class other than the message's is reported and left out of the
// table. One that names none is accepted, even for a message that has one.
TEST_F(MessageTableTest, ParameterClassMustMatchTheMessage)
{
    struct Case
    {
        ClassRecord* type;
        MessageIdentifier* message;
        const ClassRecord* parameterClass;
        bool supported;
        const char* expectedNames; // "handler != message", or null when accepted
    };
    const Case cases[] = {
        {&m_Typed, &m_Alpha, &m_Float, false, "float != int"},
        {&m_Typed, &m_Beta, &m_Int, false, "int != null"},
        {&m_Derived, &m_Alpha, nullptr, true, nullptr},
        {&m_Leaf, &m_Alpha, &m_Int, true, nullptr},
    };
    for (const Case& c : cases)
        m_Handler.RegisterMessageCallback(*c.type, *c.message, &RootBeta, c.parameterClass);
    // Starts after the registrations, so the errors it sees come from Initialize, where the
    // classes are compared.
    LogRecorder log;
    m_Handler.Initialize();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type->className) + " " + c.message->name);
        EXPECT_EQ(Supported(*c.type, *c.message), c.supported);
        if (c.expectedNames != nullptr)
        {
            // The class appears in the text by its runtime index, which is known only after
            // numbering, so the expected text is built here.
            const EngineString text = Format("The message: %s in the class with type index: %d uses a parameter type that is "
                                             "different from the message's parameter type: %s.",
                                             c.message->name, c.type->runtimeTypeIndex, c.expectedNames);
            EXPECT_EQ(log.CountExact(text.c_str(), kLogTypeError), 1);
        }
    }
    // The two accepted rows must not log anything.
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST_F(MessageTableTest, HandlerForAnUnnumberedMessageIsRefused)
{
    LogRecorder log;
    m_Handler.RegisterMessageCallback(m_Root, m_Hidden, &RootBeta, nullptr);
    // Checked before Initialize, because the refusal happens at registration.
    EXPECT_EQ(log.Count("OnHidden"), 1);
    m_Handler.Initialize();
    // The refused handler must not have ended up under another message's index either.
    for (uint32_t j = 0; j < m_Handler.GetMessageCount(); ++j)
        EXPECT_FALSE(m_Handler.IsSupported(0, j));
}

// Definitions with the same name are merged into one map entry. Each difference is reported, and
// the entry keeps the values of the definition that came first in the list.
TEST(MessageNameMap, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    // Never registered: the comparison needs only two distinct records.
    ClassRecord intClass, floatClass;
    MessageIdentifier first{"OnSame", nullptr, -1, &intClass, MessageIdentifier::kSendToScripts};
    const std::string definitions =
        "There are conflicting definitions of the message: OnSame. The parameter of one message has to be the same across all "
        "definitions of that message.";
    const std::string options = "There are conflicting options of the message: OnSame";
    struct Case
    {
        MessageIdentifier second;
        int definitionErrors;
        int optionErrors;
    };
    // Definition errors add up: the fifth row differs in its second member and in its parameter
    // class and so logs the same text twice, plus once for the options.
    const Case cases[] = {
        {{"OnSame", nullptr, -1, &intClass, MessageIdentifier::kSendToScripts}, 0, 0},
        {{"OnSame", nullptr, -1, &floatClass, MessageIdentifier::kSendToScripts}, 1, 0},
        {{"OnSame", "NetworkPlayer", -1, &intClass, MessageIdentifier::kSendToScripts}, 1, 0},
        {{"OnSame", nullptr, -1, &intClass, MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts}, 0, 1},
        {{"OnSame", "NetworkPlayer", -1, &floatClass, MessageIdentifier::kNoOptions}, 2, 1},
        // A message outside the group is not compared.
        {{"OnSame", nullptr, -1, &floatClass, MessageIdentifier::kNotInMessageTable}, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The table is const, while the list holds pointers to identifiers that may be changed.
        MessageIdentifier second = c.second;
        dynamic_array<MessageIdentifier*> list(MemLabel::Default);
        list.push_back(&first);
        list.push_back(&second);
        LogRecorder log;
        const MessageNameMap map = BuildMessageNameMap(list, 0);
        EXPECT_EQ(log.CountExact(definitions, kLogTypeError), c.definitionErrors);
        EXPECT_EQ(log.CountExact(options, kLogTypeError), c.optionErrors);
        // Two definitions of one name give one entry, also when they conflict.
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map.begin()->second.parameterClass, &intClass) << "the first definition stays in force";
        EXPECT_EQ(map.begin()->second.options, MessageIdentifier::kSendToScripts);
    }
}
} // namespace
