/*
 * Releases sixteen threads together to fetch the name table, then checks that they got the same
 * pointer and that each thread found the entries filled in, with IDs matching their names' CRC-32.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Vorbelt/WellKnownValueNames.h"

namespace
{
TEST(VorbeltWellKnownNames, SixteenFirstCallersSeeOneCompleteTable)
{
    std::atomic<int> ready{0};
    std::vector<const vorbelt::WellKnownValueName*> seen(16);
    // Threads write only their own element, and the joins come before the reads, so no lock is
    // needed.
    std::vector<int> complete(16, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back(
            [&, i]
            {
                ++ready;
                while (ready.load() < 16)
                    std::this_thread::yield();
                seen[i] = vorbelt::GetWellKnownValueNameTable();
                int ok = 1;
                for (uint32_t n = 0; n < vorbelt::kWellKnownValueNameCount; ++n)
                {
                    const char* name = seen[i][n].m_Name;
                    // The null test comes first so strlen gets a real string.
                    ok &= name != nullptr && seen[i][n].m_ID == CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name)));
                }
                complete[i] = ok;
            });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(complete[i], 1) << "thread " << i;
    }
}
} // namespace
