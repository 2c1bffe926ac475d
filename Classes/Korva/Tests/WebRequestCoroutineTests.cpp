// A script coroutine yielding a managed WWW that wraps a request to the
// loopback server: it resumes on the first delayed-call pass after the
// request is done, and the wait's reference goes back; StopAllCoroutines
// during the wait cancels it and gives the reference back. A concurrency
// test: the transfer runs on the web queue against the frames.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestModule.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
using behaviour_testing::EngineClass;
using behaviour_testing::FixtureClass;
using behaviour_testing::ManagedText;
using behaviour_testing::RunFrame;
using behaviour_testing::SetManagedField;
using behaviour_testing::TakeJournal;

// A fixture Sequence "<label>" that yields the one item.
ScriptingObjectPtr YieldingOnce(const char* label, ScriptingObjectPtr item)
{
    ScriptingObjectPtr sequence = scripting_object_new(FixtureClass("Fixtures.Coroutines", "Sequence"));
    ScriptingStringPtr text = ManagedText(label);
    SetManagedField(sequence, "label", &text, sizeof(text));
    ScriptingArrayPtr items = scripting_array_new(GetScriptingManager()->GetCoreLibraryClasses().object, sizeof(ScriptingObjectPtr), 1);
    *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(items, 0, sizeof(ScriptingObjectPtr))) = item;
    SetManagedField(sequence, "items", &items, sizeof(items));
    return sequence;
}

class WebRequestCoroutine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TakeJournal();
        SetWebTransportServices(&GetKorvaWebTransport());
        m_Registered = GetCoroutineWebRequestService().callWhenDone == nullptr;
        if (m_Registered)
            RegisterWebRequestModule();
        GameObject* gameObject = CreateGameObjectWithName("Waiter");
        m_Object = gameObject->GetInstanceID();
        EngineString message;
        m_Marker = static_cast<MonoBehaviour*>(
            AddComponentWithRequirements(*gameObject, MonoBehaviour::kClassID,
                                         reinterpret_cast<ScriptingClass*>(FixtureClass("Fixtures.Coroutines", "Marker")), &message));
        ASSERT_NE(m_Marker, nullptr) << message.c_str();
        RunFrame();
        TakeJournal();
    }

    void TearDown() override
    {
        if (Object* object = Object::IDToPointer(m_Object))
            DestroyObjectHighLevel(object, true);
        RunFrame();
        TakeJournal();
        if (m_Registered)
            RemoveWebRequestModule();
        SetWebTransportServices(nullptr);
    }

    // The managed wrapper of the request.
    static ScriptingObjectPtr Wrap(WWW* request)
    {
        ScriptingObjectPtr managed = scripting_object_new(EngineClass("WWW"));
        SetManagedField(managed, "m_Ptr", &request, sizeof(request));
        return managed;
    }

    LoopbackHttpServer server;
    MonoBehaviour* m_Marker = nullptr;
    InstanceID m_Object = 0;
    bool m_Registered = false;
};

TEST_F(WebRequestCoroutine, ResumesOnTheFirstPassAfterTheRequestIsDone)
{
    LoopbackResponse held;
    held.body = "answer";
    held.holdMilliseconds = 200;
    server.Route("/held", held);
    WWW* request = WWW::Create(server.URL("/held").c_str(), nullptr, 0, {}, false, 0, 0, 0);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(m_Marker->StartCoroutineManaged(YieldingOnce("w", Wrap(request))), nullptr);
    EXPECT_EQ(TakeJournal(), "w 1\n");
    EXPECT_EQ(request->GetReferenceCount(), 2);
    // Frames while the answer is held do not resume it; the first frame that
    // starts with the request done does. The request may also finish while a
    // frame runs, on the transport's thread, and that frame may resume it.
    int32_t heldFrames = 0;
    for (int32_t frame = 0; frame < 2000; ++frame)
    {
        const bool doneBefore = request->IsDone();
        RunFrame();
        const std::string journal = TakeJournal();
        if (journal.find("w end") != std::string::npos)
        {
            EXPECT_TRUE(request->IsDone()) << "resumed before the request was done";
            EXPECT_EQ(journal, "FixedUpdate\nUpdate\nw end\nLateUpdate\n");
            break;
        }
        ASSERT_FALSE(doneBefore) << "a frame that starts with the request done resumes it";
        ++heldFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(heldFrames, 0) << "the answer is held for 200 ms";
    EXPECT_EQ(request->GetReferenceCount(), 1);
    EXPECT_EQ(m_Marker->GetFirstCoroutine(), nullptr);
    request->Release();
}

TEST_F(WebRequestCoroutine, StopAllCoroutinesCancelsTheWaitAndGivesTheReferenceBack)
{
    LoopbackResponse trickle;
    trickle.body = std::string(200, 't');
    trickle.writeSize = 1;
    trickle.pauseMilliseconds = 100;
    server.Route("/trickle", trickle);
    WWW* request = WWW::Create(server.URL("/trickle").c_str(), nullptr, 0, {}, false, 0, 0, 0);
    ASSERT_NE(m_Marker->StartCoroutineManaged(YieldingOnce("s", Wrap(request))), nullptr);
    EXPECT_EQ(request->GetReferenceCount(), 2);
    m_Marker->StopAllCoroutines();
    EXPECT_EQ(request->GetReferenceCount(), 1);
    RunFrame();
    EXPECT_EQ(TakeJournal(), "s 1\nFixedUpdate\nUpdate\nLateUpdate\n");
    request->Release();
}
} // namespace
