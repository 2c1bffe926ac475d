// The native send-message queue filled from four threads while the main
// thread drains it frame after frame: every request reaches its game
// object's script once, each thread's in the order it queued them. The
// receivers are the game's level loaders, whose loads are seen through
// --wrap. A concurrency test: it is also built and run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Korva/NativeSendMessages.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "tarvic-program.h"

// The scenes the loaders asked for, main thread; the delivery tests of the
// same program watch each load as it is asked for (null for none).
std::vector<std::string> s_QueuedLoads;
void (*s_OnQueuedLoad)(const std::string& scene) = nullptr;
extern "C" KorvaEngine_AsyncOperation*
__wrap__ZN5korva6icalls11KorvaEngine15SceneManagement12SceneManager31LoadSceneAsyncNameIndexInternalEP13System_Stringiii(
    System_String* name, int32_t, int32_t, int32_t)
{
    s_QueuedLoads.push_back(behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(name)));
    if (s_OnQueuedLoad != nullptr)
        s_OnQueuedLoad(s_QueuedLoads.back());
    return nullptr;
}

namespace
{
constexpr int kQueueThreads = 4;
constexpr int kQueuedPerThread = 200;

ScriptingClassPtr LevelLoaderClass()
{
    for (const tarvic::vm::TarvicAssemblyDefinition* assembly : tarvic::vm::Assembly::GetAllAssemblies())
    {
        if (TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Assembly::GetImage(assembly), "", "LevelLoader"))
            return reinterpret_cast<ScriptingClassPtr>(klass);
    }
    return nullptr;
}

GameObject& NewLoader(const std::string& name)
{
    GameObject* gameObject = CreateGameObjectWithName(name.c_str());
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    gameObject->AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, LevelLoaderClass(), nullptr);
    return *gameObject;
}

TEST(NativeSendMessagesThreads, RequestsFromFourThreadsEachReachTheirScriptOnceInTheirOrder)
{
    ASSERT_NE(nullptr, LevelLoaderClass());
    std::vector<GameObject*> loaders;
    for (int t = 0; t < kQueueThreads; ++t)
        loaders.push_back(&NewLoader("Loader" + std::to_string(t)));
    s_QueuedLoads.clear();

    std::latch start(kQueueThreads + 1);
    std::atomic<int> running(kQueueThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kQueueThreads; ++t)
    {
        threads.emplace_back(
            [t, &start, &running]
            {
                const std::string object = "Loader" + std::to_string(t);
                start.arrive_and_wait();
                for (int i = 0; i < kQueuedPerThread; ++i)
                    QueueNativeSendMessage(object.c_str(), "LoadLevel", (std::to_string(t) + "-" + std::to_string(i)).c_str());
                running.fetch_sub(1);
            });
    }
    // The frames' deliveries while the threads queue, then one after they ended.
    start.arrive_and_wait();
    int frames = 0;
    while (running.load() > 0)
    {
        DeliverNativeSendMessages();
        ++frames;
    }
    for (std::thread& thread : threads)
        thread.join();
    DeliverNativeSendMessages();
    EXPECT_EQ(0u, GetQueuedNativeSendMessageCount());

    ASSERT_EQ(size_t(kQueueThreads * kQueuedPerThread), s_QueuedLoads.size()) << frames << " deliveries";
    std::vector<int> next(kQueueThreads, 0);
    for (const std::string& load : s_QueuedLoads)
    {
        const int t = load[5] - '0';
        ASSERT_TRUE(t >= 0 && t < kQueueThreads) << load;
        EXPECT_EQ("Level" + std::to_string(t) + "-" + std::to_string(next[t]), load);
        ++next[t];
    }
    for (GameObject* loader : loaders)
        DestroyObjectHighLevel(loader);
}
} // namespace
