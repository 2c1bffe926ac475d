/*
 * Releases eight threads together into the name table's initialisation and lets each one check the
 * whole table it gets. The threads only record results in slots of their own; the expectations run
 * on the main thread after the joins.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Vorbelt/HumanModel.h"

namespace humannames_thread_test
{
TEST(VorbeltHumanNames, EightFirstCallersSeeOneCompleteTable)
{
    std::atomic<int> ready{0};
    std::vector<const vorbelt::HumanValueNames*> seen(8);
    // One int for each thread: elements of a vector of bool would share bytes, and writing them
    // from several threads would be a race.
    std::vector<int> complete(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [&, i]
            {
                // Each thread counts itself in and spins until all eight have arrived, so that the
                // calls below overlap.
                ++ready;
                while (ready.load() < 8)
                    std::this_thread::yield();
                vorbelt::InitHumanValueNames();
                const vorbelt::HumanValueNames& table = vorbelt::GetHumanValueNames();
                seen[i] = &table;
                // A failed check clears this for good, since the results are combined with a
                // bitwise and.
                int ok = 1;
                for (uint32_t n = 0; n < vorbelt::kHumanValueNameCount; ++n)
                {
                    const char* name = table.m_Names[n];
                    ok &= name[0] != 0 && table.m_IDs[n] == CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name)));
                    ok &= n == 0 || table.m_SortedIDs[n - 1].m_ID < table.m_SortedIDs[n].m_ID;
                }
                complete[i] = ok;
            });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(complete[i], 1) << "thread " << i;
    }
}
} // namespace humannames_thread_test
