// The GUI event queue and the behaviour GUI pass over fake GUI and scripting
// services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Input/BehaviourGUIPass.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/ClassRegistry.h"

// The test's own GUI records behind the opaque types.
struct GUIState
{
    // Starts as a type other than kUsed, so a pass reports a used event only after InvokeGUIMethod
    // has changed it.
    int32_t currentEventType = InputEvent::kPointerDown;
};
struct ObjectGUIState
{
    // Written into the "beginEvent" entry, which shows that the pass handed over the caller's
    // record.
    int32_t id = 0;
};

namespace
{
// The button serves as a tag by which the tests tell queued events apart.
InputEvent MakeEvent(int32_t display, int32_t button)
{
    InputEvent event(display);
    event.button = button;
    return event;
}

std::vector<int32_t> Buttons(const GUIEventManager& queue)
{
    std::vector<int32_t> buttons;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        buttons.push_back(queue.GetEvent(i)->button);
    return buttons;
}

// The queue is shared by the whole process, so it is emptied on both sides of each test to keep
// events from leaking into or out of it.
class GUIEventQueue : public ::testing::Test
{
protected:
    void SetUp() override { GetGUIEventManager().Clear(); }
    void TearDown() override { GetGUIEventManager().Clear(); }
    GUIEventManager& m_Queue = GetGUIEventManager();
};

TEST_F(GUIEventQueue, FreshEvents)
{
    const InputEvent event(3);
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    EXPECT_EQ(event.displayIndex, 3);
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.pressure, 0.0f);
    EXPECT_TRUE(event.commandName.empty());
}

// Display 0 gets two events and display 1 a later one, so the newest event of the whole queue
// would be the wrong answer for display 0.
TEST_F(GUIEventQueue, LastEventOfEachDisplay)
{
    m_Queue.QueueEvent(MakeEvent(0, 10));
    m_Queue.QueueEvent(MakeEvent(0, 11));
    m_Queue.QueueEvent(MakeEvent(1, 12));
    ASSERT_NE(m_Queue.FindLastEventForDisplay(0), nullptr);
    EXPECT_EQ(m_Queue.FindLastEventForDisplay(0)->button, 11);
    EXPECT_EQ(m_Queue.FindLastEventForDisplay(1)->button, 12);
    EXPECT_EQ(m_Queue.FindLastEventForDisplay(2), nullptr);
}

TEST_F(GUIEventQueue, RemovingKeepsTheOrderAndIgnoresPositionsPastTheEnd)
{
    for (int32_t i = 0; i < 5; ++i)
        m_Queue.QueueEvent(MakeEvent(0, i));
    // The higher position goes first: 0 1 2 3 4 becomes 0 1 2 4, then 0 2 4. In the other order
    // position 3 would hold event 4 by the second removal.
    m_Queue.RemoveEvent(3);
    m_Queue.RemoveEvent(1);
    EXPECT_EQ(Buttons(m_Queue), (std::vector<int32_t>{0, 2, 4}));
    // With three events left, 3 is the first position past the end and the converted -1 is the
    // largest possible one; both must leave the queue as it is.
    m_Queue.RemoveEvent(3);
    m_Queue.RemoveEvent(static_cast<size_t>(-1));
    EXPECT_EQ(m_Queue.GetEventCount(), 3u);
    EXPECT_EQ(m_Queue.GetEvent(3), nullptr);
    ASSERT_NE(m_Queue.GetEvent(2), nullptr);
    EXPECT_EQ(m_Queue.GetEvent(2)->button, 4);
}

TEST_F(GUIEventQueue, PoppingAndClearing)
{
    InputEvent queued = MakeEvent(0, 7);
    queued.commandName = "Copy";
    m_Queue.QueueEvent(queued);
    // Changes the local event after queueing, so a queue that merely referred to it would hand
    // back "Paste".
    queued.commandName = "Paste";

    // Filled with values unlike the queued ones, so a pop that reports success without writing its
    // output is noticed.
    InputEvent out = MakeEvent(5, 99);
    ASSERT_TRUE(m_Queue.PopEvent(out));
    EXPECT_EQ(out.button, 7);
    EXPECT_EQ(out.commandName, "Copy") << "the queue holds its own copy";
    EXPECT_EQ(m_Queue.GetEventCount(), 0u);
    // Popping from an empty queue must return false and leave the argument alone.
    InputEvent untouched = MakeEvent(5, 99);
    EXPECT_FALSE(m_Queue.PopEvent(untouched));
    EXPECT_EQ(untouched.button, 99);
    EXPECT_EQ(untouched.displayIndex, 5);

    // Clearing is checked on an already empty queue first, then on one with two events.
    m_Queue.Clear();
    EXPECT_EQ(m_Queue.GetEventCount(), 0u);
    m_Queue.QueueEvent(queued);
    m_Queue.QueueEvent(queued);
    m_Queue.Clear();
    EXPECT_EQ(m_Queue.GetEventCount(), 0u);
}

// Records every call in order; the GUI method may use the event or throw.
class RecordingGUIServices : public BehaviourGUIPassServices
{
public:
    GUIState* GetGUIState(int32_t displayIndex) override
    {
        m_Calls.push_back("state " + std::to_string(displayIndex));
        return m_HasState ? &m_State : nullptr;
    }
    void BeginOnGUI(GUIState&) override { m_Calls.push_back("beginClip"); }
    void EndOnGUI(GUIState&) override { m_Calls.push_back("endClip"); }
    void ResetClipState(GUIState&) override { m_Calls.push_back("resetClip"); }
    void BeginEvent(GUIState&, ObjectGUIState& record) override { m_Calls.push_back("beginEvent " + std::to_string(record.id)); }
    void EndEvent(GUIState&) override { m_Calls.push_back("endEvent"); }
    int32_t GetCurrentEventType(const GUIState& state) override { return state.currentEventType; }
    // The mode parameters arrive as B, then A, and are logged in that order: a pass run with modes
    // 3 and 4 logs "BeginGUI 4 id 3".
    void CallBeginGUI(int32_t modeB, InstanceID instanceID, int32_t modeA) override
    {
        m_Calls.push_back("BeginGUI " + std::to_string(modeB) + " " + (instanceID == m_ExpectedID ? "id" : "?") + " " +
                          std::to_string(modeA));
    }
    void CallEndGUI(int32_t modeA) override { m_Calls.push_back("EndGUI " + std::to_string(modeA)); }
    bool CallEndGUIFromException(ScriptingObject*) override
    {
        m_Calls.push_back("EndGUIFromException");
        return m_Claims;
    }
    // A wrong instance or wrong method data adds words to the logged entry, so the tests'
    // comparison of whole call lists fails without a separate check here.
    void InvokeGUIMethod(ScriptingObject* instance, ScriptingMethod*, void* methodData, ScriptingObject*& exception) override
    {
        m_Calls.push_back(std::string("invoke") + (instance == m_Instance ? "" : " wrong instance") +
                          (methodData == &m_MethodData ? "" : " wrong data"));
        if (m_UsesEvent)
            m_State.currentEventType = InputEvent::kUsed;
        // The exception is only the address of an int, enough to be non-null; this class never
        // reads through it.
        if (m_Throws)
            exception = reinterpret_cast<ScriptingObject*>(&m_ExceptionObject);
    }
    void LogScriptingException(ScriptingObject*, InstanceID instanceID) override
    {
        m_Calls.push_back(std::string("log ") + (instanceID == m_ExpectedID ? "id" : "?"));
    }

    std::vector<std::string> m_Calls;
    GUIState m_State;
    bool m_HasState = true;
    bool m_UsesEvent = false;
    bool m_Throws = false;
    bool m_Claims = false;
    InstanceID m_ExpectedID = 0;
    ScriptingObject* m_Instance = nullptr;
    int m_MethodData = 0;
    int m_ExceptionObject = 0;
};

// An input manager object plays the behaviour: the pass finds it by instance ID, and the address
// of m_Wrapper poses as its managed instance.
class BehaviourGUIPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Behaviour =
            CreateObjectFromClassRecord(FindClassByClassID(InputManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
        ASSERT_NE(m_Behaviour, nullptr);
        m_Behaviour->SetCachedScriptingObject(reinterpret_cast<ScriptingObject*>(&m_Wrapper));
        m_Services.m_ExpectedID = m_Behaviour->GetInstanceID();
        m_Services.m_Instance = reinterpret_cast<ScriptingObject*>(&m_Wrapper);
        m_Record.id = 7;
        SetBehaviourGUIPassServices(&m_Services);
    }
    void TearDown() override
    {
        // The services are a member of this fixture, so they are uninstalled before it goes away.
        // The made-up managed pointer is removed before the object is destroyed.
        SetBehaviourGUIPassServices(nullptr);
        m_Behaviour->SetCachedScriptingObject(nullptr);
        DestroySingleObject(m_Behaviour);
    }

    // Display 1, modes 3 and 4, and a null method, which the recording services ignore.
    bool RunPass() { return DoBehaviourGUIPass(1, m_Record, 3, 4, nullptr, &m_Services.m_MethodData, m_Behaviour->GetInstanceID()); }

    RecordingGUIServices m_Services;
    ObjectGUIState m_Record;
    Object* m_Behaviour = nullptr;
    int m_Wrapper = 0;
};

// Both runs must make the same calls in the same order; only the return value tells whether the
// event was used.
TEST_F(BehaviourGUIPassTest, APassBetweenTheManagedBeginAndEnd)
{
    const std::vector<std::string> normal = {"state 1", "beginClip", "beginEvent 7", "BeginGUI 4 id 3",
                                             "invoke",  "EndGUI 3",  "endEvent",     "endClip"};
    EXPECT_FALSE(RunPass()) << "the event was not used";
    EXPECT_EQ(m_Services.m_Calls, normal);

    m_Services.m_Calls.clear();
    m_Services.m_UsesEvent = true;
    EXPECT_TRUE(RunPass());
    EXPECT_EQ(m_Services.m_Calls, normal);
}

TEST_F(BehaviourGUIPassTest, ExceptionsNeverEscape)
{
    // The event is marked used as well, so the false result below shows that an unclaimed
    // exception overrides it.
    m_Services.m_Throws = true;
    m_Services.m_UsesEvent = true;
    EXPECT_FALSE(RunPass()) << "an exception the GUI code does not claim";
    // After a throw, "EndGUIFromException" takes the place of "EndGUI 3" and "resetClip" that of
    // "endClip", while "endEvent" still runs. Logging comes last.
    EXPECT_EQ(m_Services.m_Calls, (std::vector<std::string>{"state 1", "beginClip", "beginEvent 7", "BeginGUI 4 id 3", "invoke",
                                                            "EndGUIFromException", "resetClip", "endEvent", "log id"}));

    m_Services.m_Calls.clear();
    // m_UsesEvent is still set from above, so the result is now true.
    m_Services.m_Claims = true;
    EXPECT_TRUE(RunPass()) << "a claimed exception reports whether the event was used";
    EXPECT_EQ(m_Services.m_Calls.back(), "endEvent") << "and is not logged";
}

TEST_F(BehaviourGUIPassTest, NothingRunsWithoutABehaviourOrAGUIState)
{
    // No object is expected under this ID. The empty call list shows that the pass gives up before
    // it asks for a GUI state.
    EXPECT_FALSE(DoBehaviourGUIPass(1, m_Record, 3, 4, nullptr, nullptr, 123456));
    EXPECT_TRUE(m_Services.m_Calls.empty());
    m_Services.m_HasState = false;
    EXPECT_FALSE(RunPass());
    EXPECT_EQ(m_Services.m_Calls, std::vector<std::string>{"state 1"});
    m_Services.m_Calls.clear();
    m_Behaviour->SetCachedScriptingObject(nullptr);
    // The GUI state is back, so only the missing managed instance can make the pass return false.
    m_Services.m_HasState = true;
    EXPECT_FALSE(RunPass()) << "no managed instance";
    // The managed instance is restored after the services are removed, which leaves the default
    // services as the one reason for the false result.
    SetBehaviourGUIPassServices(nullptr);
    m_Behaviour->SetCachedScriptingObject(reinterpret_cast<ScriptingObject*>(&m_Wrapper));
    EXPECT_FALSE(RunPass()) << "the default services have no GUI state";
}
} // namespace
