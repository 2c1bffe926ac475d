/*
 * Has four threads register the same 200 names together and checks that they agree on the ids.
 * Each thread writes only its own row of results, so the rows need no lock, and they are compared
 * once RunThreadsTogether is done.
 */
#include "Runtime/Shaders/Core/FastPropertyName.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/TestSupport/ThreadsTogether.h"

namespace
{
// Threads that register the same new names at once end with one id per name,
// and the counter grows by one per name.
TEST(FastPropertyNameThreadTest, ConcurrentRegistrationsAgreeOnOneID)
{
    FastPropertyName::InitializeRegistry();
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("_Shared" + std::to_string(i));
    // Sized in full beforehand, so no thread makes a vector grow while another writes to it; -1
    // marks a slot that was not filled.
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames, -1));
    RunThreadsTogether(kThreads,
                       [&](int t)
                       {
                           for (int i = 0; i < kNames; ++i)
                           {
                               FastPropertyName property;
                               property.Init(names[static_cast<size_t>(i)].c_str());
                               ids[static_cast<size_t>(t)][static_cast<size_t>(i)] = property.index;
                               EXPECT_EQ(FastPropertyName::GetName(property.index), names[static_cast<size_t>(i)]);
                           }
                       });
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[static_cast<size_t>(t)], ids[0]);
    // 800 Init calls for 200 distinct names must advance the counter by 200, so a thread that
    // loses the race may not use up a number.
    EXPECT_EQ(FastPropertyName::GetNextOrdinaryID(), kNames);
    FastPropertyName::CleanupRegistry();
}
} // namespace
