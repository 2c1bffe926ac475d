// The native send-message queue's delivery and the platform events, on the
// game's level loaders and the fixtures' message receiver of the EngineScripts
// program: order, missing objects and receivers, requests queued during the
// pass (bounded), the value kinds and the pause events of slot 28.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "tarvic-program.h"
#include "tools/TestSupport/LogRecorder.h"

// The loads the level loaders asked for (NativeSendMessagesThreadTests.cpp
// holds the program's one wrap of the scene load).
extern std::vector<std::string> s_QueuedLoads;
extern void (*s_OnQueuedLoad)(const std::string& scene);

namespace
{
ScriptingClassPtr ProgramClass(const char* namespaze, const char* name)
{
    for (const tarvic::vm::TarvicAssemblyDefinition* assembly : tarvic::vm::Assembly::GetAllAssemblies())
    {
        if (TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Assembly::GetImage(assembly), namespaze, name))
            return reinterpret_cast<ScriptingClassPtr>(klass);
    }
    return nullptr;
}

class NativeSendMessagesDelivery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pauses write the preferences: into a folder of the test's, never the user's.
        setenv("KORVA_PREFERENCES_PATH", m_Preferences.c_str(), 1);
        s_QueuedLoads.clear();
        s_OnQueuedLoad = nullptr;
        behaviour_testing::TakeJournal();
    }
    void TearDown() override
    {
        s_OnQueuedLoad = nullptr;
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        std::error_code ignored;
        std::filesystem::remove_all(m_Preferences, ignored);
    }

    GameObject& NewObjectWith(const char* name, ScriptingClassPtr script)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject->AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, script, nullptr);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }

    std::vector<GameObject*> m_Objects;
    const std::string m_Preferences = ::testing::TempDir() + "korva-shell-messages-preferences-" + std::to_string(getpid());
};

TEST_F(NativeSendMessagesDelivery, MessagesArriveInQueueOrderAndAMissingObjectOrReceiverStopsNoOther)
{
    NewObjectWith("Loader", ProgramClass("", "LevelLoader"));
    QueueNativeSendMessage("Loader", "LoadLevel", "1");
    QueueNativeSendMessage("Nobody", "LoadLevel", "9");
    QueueNativeSendMessage("Loader", "LoadLevel", "2");
    QueueNativeSendMessage("Loader", "NoSuchMethod", "8");
    QueueNativeSendMessage("Loader", "LoadLevel", "3");
    // The two errors are log entries: log callbacks (and the managed log
    // handlers behind them) receive them.
    LogRecorder log;
    DeliverNativeSendMessages();
    EXPECT_EQ(s_QueuedLoads, (std::vector<std::string>{"Level1", "Level2", "Level3"}));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"SendMessage: object Nobody not found!\n",
                                                        "SendMessage: object Loader does not have receiver for function NoSuchMethod!\n"}));
    EXPECT_EQ(log.CountContaining("SendMessage: object", kLogTypeLog), 2);
    EXPECT_EQ(GetQueuedNativeSendMessageCount(), 0u);
}

TEST_F(NativeSendMessagesDelivery, AMessageQueuedDuringThePassIsDeliveredInTheSameFrame)
{
    NewObjectWith("Loader", ProgramClass("", "LevelLoader"));
    s_OnQueuedLoad = [](const std::string& scene)
    {
        if (scene == "Level1")
            QueueNativeSendMessage("Loader", "LoadLevel", "2");
    };
    QueueNativeSendMessage("Loader", "LoadLevel", "1");
    DeliverNativeSendMessages();
    EXPECT_EQ(s_QueuedLoads, (std::vector<std::string>{"Level1", "Level2"}));
}

// A receiver that queues to its own object: the pass delivers what was queued
// before it and 10,000 of the new ones; the rest wait for the next frame.
TEST_F(NativeSendMessagesDelivery, SelfRequeuesStopAfterTenThousandInOnePassAndTheRestComeNext)
{
    NewObjectWith("Loader", ProgramClass("", "LevelLoader"));
    static int s_Requeues = 0;
    s_Requeues = 0;
    s_OnQueuedLoad = [](const std::string&)
    {
        if (s_Requeues < 10001)
        {
            ++s_Requeues;
            QueueNativeSendMessage("Loader", "LoadLevel", "x");
        }
    };
    QueueNativeSendMessage("Loader", "LoadLevel", "x");
    DeliverNativeSendMessages();
    EXPECT_EQ(s_QueuedLoads.size(), 1u + kNativeSendMessagesPerPassAdded);
    EXPECT_EQ(GetQueuedNativeSendMessageCount(), 1u);
    DeliverNativeSendMessages();
    EXPECT_EQ(s_QueuedLoads.size(), 2u + kNativeSendMessagesPerPassAdded);
    EXPECT_EQ(GetQueuedNativeSendMessageCount(), 0u);
}

NativeMessageValue Nested(int depth)
{
    NativeMessageValue value;
    if (depth == 0)
    {
        value.kind = NativeMessageValue::kInteger;
        value.integerValue = 5;
        return value;
    }
    value.kind = NativeMessageValue::kArray;
    value.elements.push_back(Nested(depth - 1));
    return value;
}

// The innermost integer below the arrays, or null when a level converted to null.
ScriptingObjectPtr Innermost(ScriptingObjectPtr object, int arrays)
{
    for (int i = 0; i < arrays && object != nullptr; ++i)
        object =
            *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(reinterpret_cast<ScriptingArrayPtr>(object), 0, sizeof(void*)));
    return object;
}

TEST_F(NativeSendMessagesDelivery, ValuesConvertByKindAndDeeperThanTenLevelsToNull)
{
    NativeMessageValue text;
    text.kind = NativeMessageValue::kText;
    text.hasText = true;
    text.text = "Level 7";
    EXPECT_EQ(behaviour_testing::TextOf(static_cast<ScriptingStringPtr>(ConvertNativeMessageValue(text))), "Level 7");
    text.hasText = false;
    EXPECT_EQ(behaviour_testing::TextOf(static_cast<ScriptingStringPtr>(ConvertNativeMessageValue(text))), "");

    NativeMessageValue number;
    number.kind = NativeMessageValue::kFloat;
    number.floatValue = 2.5f;
    auto* boxed = static_cast<ScriptingObjectPtr>(ConvertNativeMessageValue(number));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<float*>(scripting_object_unbox(boxed)), 2.5f);
    EXPECT_EQ(ConvertNativeMessageValue(NativeMessageValue()), nullptr);

    // Nine arrays around the integer: ten levels, all converted.
    ScriptingObjectPtr nine = Innermost(static_cast<ScriptingObjectPtr>(ConvertNativeMessageValue(Nested(9))), 9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(scripting_object_unbox(nine)), 5);
    // Ten arrays: the integer is the eleventh level.
    EXPECT_EQ(Innermost(static_cast<ScriptingObjectPtr>(ConvertNativeMessageValue(Nested(10))), 10), nullptr);
}

// Two resign requests before the frame: slot 28 sends one pause message, and
// the activation's resume after it.
TEST_F(NativeSendMessagesDelivery, TwoResignRequestsGiveOnePauseMessageInTheNextPlatformEvents)
{
    NewObjectWith("Receiver", ProgramClass("Fixtures.Behaviours", "MessageReceiver"));
    behaviour_testing::TakeJournal();
    KorvaWillResignActive();
    KorvaWillResignActive();
    DeliverPlatformEvents();
    DeliverPlatformEvents();
    KorvaDidBecomeActive();
    DeliverPlatformEvents();
    // The controller's pause after the activation, which sends nothing itself.
    KorvaPause(false);
    const std::string journal = behaviour_testing::TakeJournal();
    EXPECT_EQ(journal.find("OnApplicationPause true"), journal.rfind("OnApplicationPause true")) << journal;
    EXPECT_NE(journal.find("OnApplicationPause true"), std::string::npos) << journal;
    EXPECT_GT(journal.find("OnApplicationPause false"), journal.find("OnApplicationPause true")) << journal;
}
// A pause from anywhere but a resign sends its message at once, every time.
TEST_F(NativeSendMessagesDelivery, KorvaPauseSendsItsMessageEachTimeUnlessAResignQueuedIt)
{
    NewObjectWith("Receiver", ProgramClass("Fixtures.Behaviours", "MessageReceiver"));
    // An activation's suppression left by another test ends with its pause.
    KorvaPause(false);
    behaviour_testing::TakeJournal();
    KorvaPause(true);
    KorvaPause(true);
    std::string journal = behaviour_testing::TakeJournal();
    EXPECT_NE(journal.find("OnApplicationPause true"), journal.rfind("OnApplicationPause true")) << journal;
    KorvaWillResignActive();
    KorvaPause(true);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "");
    DeliverPlatformEvents();
    journal = behaviour_testing::TakeJournal();
    EXPECT_NE(journal.find("OnApplicationPause true"), std::string::npos) << journal;
    KorvaPause(false);
}
} // namespace
