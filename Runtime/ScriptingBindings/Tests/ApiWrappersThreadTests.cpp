// The canvas will-render event changed from four threads at once: every
// add and remove goes through the event's compare-and-swap loop, so none is
// lost however the threads interleave.

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
constexpr int kWrapperThreads = 4;
// Few enough that the rounds make little garbage: the collector's stop signals
// reach threads spinning in the loop only late under ThreadSanitizer.
constexpr int kWrapperRounds = 40;

TEST(ApiWrappersThreads, CanvasHandlersAddedAndRemovedOnFourThreadsLoseNone)
{
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Canvas_StaticFields>(
        reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass("Canvas")));
    statics->willRenderCanvases = nullptr;
    Fixtures_Wrappers_Counter_TakeCalls(nullptr);

    // One round on this thread first: each body's one-time metadata set-up
    // (the runtime's own, unlocked by design) is done before the threads race.
    {
        KorvaEngine_Canvas_WillRenderCanvases* handler = Fixtures_Wrappers_Counter_NewCanvasHandler(false, nullptr);
        KorvaEngine_Canvas_add_willRenderCanvases(handler, nullptr);
        KorvaEngine_Canvas_remove_willRenderCanvases(handler, nullptr);
    }

    // Each round adds the handler twice and removes it once: one more each.
    std::latch start(kWrapperThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWrapperThreads; ++t)
    {
        threads.emplace_back(
            [&start]
            {
                ScopedThreadAttach attach(scripting_domain_get());
                ASSERT_TRUE(attach.IsAttached());
                start.arrive_and_wait();
                for (int round = 0; round < kWrapperRounds; ++round)
                {
                    KorvaEngine_Canvas_WillRenderCanvases* handler = Fixtures_Wrappers_Counter_NewCanvasHandler(false, nullptr);
                    KorvaEngine_Canvas_add_willRenderCanvases(handler, nullptr);
                    KorvaEngine_Canvas_add_willRenderCanvases(handler, nullptr);
                    KorvaEngine_Canvas_remove_willRenderCanvases(handler, nullptr);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    EXPECT_EQ(kWrapperThreads * kWrapperRounds, Fixtures_Wrappers_Counter_TakeCalls(nullptr));
    statics->willRenderCanvases = nullptr;
}
} // namespace
