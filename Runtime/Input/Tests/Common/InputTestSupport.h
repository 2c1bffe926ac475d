#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchPointer.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "Runtime/Time/TimeManager.h"

// A touch screen the test sets up before each frame: the touch records of the
// frame and which of them are live and direct.
class FakeTouchScreen : public TouchPointerServices
{
public:
    struct Touch
    {
        float x;
        float y;
        bool live = true;
        bool indirect = false;
        int32_t tapCount = 1;
    };

    size_t GetActiveTouchCount() override
    {
        size_t count = 0;
        for (const Touch& touch : m_Touches)
            count += touch.live && !touch.indirect ? 1 : 0;
        return count;
    }
    size_t GetTouchCount() override { return m_Touches.size(); }
    bool GetTouch(size_t index, TouchRecord& out) override
    {
        if (index >= m_Touches.size())
            return false;
        out = TouchRecord{};
        out.position = Vector2f(m_Touches[index].x, m_Touches[index].y);
        out.tapCount = m_Touches[index].tapCount;
        out.type = m_Touches[index].indirect ? TouchRecord::kIndirect : 0;
        return true;
    }
    float GetScreenHeight() override { return 480.0f; }

    std::vector<Touch> m_Touches;
};

// One GUI event as text: type, button, position and click count, for example
// "down0(100,280)x1"; the far-away position reads "far".
inline std::string DescribeEvent(const InputEvent& event)
{
    static const char* const kTypes[] = {"down", "up", "move", "drag"};
    const std::string type = event.type >= 0 && event.type <= 3 ? kTypes[event.type] : std::to_string(event.type);
    char text[128];
    if (event.mousePosition.x > 1e30f && event.mousePosition.y > 1e30f)
        snprintf(text, sizeof(text), "%s%d(far)x%d", type.c_str(), event.button, event.clickCount);
    else
        snprintf(text, sizeof(text), "%s%d(%g,%g)x%d", type.c_str(), event.button, event.mousePosition.x, event.mousePosition.y,
                 event.clickCount);
    return text;
}

// The queued GUI events as one line, the queue emptied as the end of frame does.
inline std::string TakeEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    std::string line;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        line += (line.empty() ? "" : " ") + DescribeEvent(*queue.GetEvent(i));
    queue.Clear();
    return line;
}

// An input manager in the manager table, a time manager on a hand-stepped
// clock and the fake touch screen; frames as the player runs them.
class InputFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Object* object =
            CreateObjectFromClassRecord(FindClassByClassID(InputManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        m_Input = static_cast<InputManager*>(object);
        SetGameManagerInTable(ManagerContext::kInputManager, m_Input);
        SetGlobalTimeManager(&m_Time);
        SetTouchPointerServices(&m_Screen);
        ResetSimulatedMouseState();
        GetGUIEventManager().Clear();
    }

    void TearDown() override
    {
        GetGUIEventManager().Clear();
        SetTouchPointerServices(nullptr);
        SetGlobalTimeManager(nullptr);
        DestroySingleObject(m_Input);
    }

    // The shell's touch step, the time step and the input frame start; the
    // caller reads the frame, then calls EndFrame.
    void BeginFrame()
    {
        SimulateMouseWithTouches(0);
        m_Clock.Advance(0.02);
        m_Time.Update();
        m_Input->InputFrameStart();
    }
    void EndFrame() { m_Input->InputEndOfFrame(); }

    FakeRealClock m_Clock;
    TimeManager m_Time{&m_Clock};
    FakeTouchScreen m_Screen;
    InputManager* m_Input = nullptr;
};
