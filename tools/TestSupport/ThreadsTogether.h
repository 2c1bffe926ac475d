#pragma once

#include <atomic>
#include <thread>
#include <vector>

// Runs body(t) for t in [0, count) on count threads that wait until all have
// started, so that their calls overlap as much as the machine lets them;
// returns once every thread has ended.
template <class Body> void RunThreadsTogether(int count, Body body)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                ready.fetch_add(1);
                while (ready.load() < count)
                    std::this_thread::yield();
                body(t);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
}
