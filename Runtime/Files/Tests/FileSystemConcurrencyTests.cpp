/*
 * Runs path lookups on three threads while the main thread keeps changing the mounted handlers and
 * the current directory. The readers count wrong answers in an atomic, and the main thread checks
 * the total after joining them.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
// Path resolution on several threads while the main thread mounts and unmounts:
// every answer is a handler that serves the path at some moment of the run.
TEST(FileSystemConcurrency, ResolutionWhileMountingAndUnmounting)
{
    FileSystemScope scope;
    FileSystem& files = *GetFileSystem();
    PrefixLocalHandler data("/data/");
    PrefixLocalHandler other("/other/");
    FileSystemHandler* local = files.GetLocalHandler();

    std::atomic<bool> stop{false};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
    {
        readers.emplace_back(
            [&, t]
            {
                const std::string path = (t % 2 == 0 ? "/data/file" : "/other/file") + std::to_string(t);
                FileSystemHandler* mine = t % 2 == 0 ? static_cast<FileSystemHandler*>(&data) : &other;
                while (!stop.load(std::memory_order_relaxed))
                {
                    FileEntry entry(path.c_str());
                    // Both answers are right: its own handler while that is mounted, the local one
                    // otherwise. The handler for the other prefix would be wrong.
                    if (entry.GetHandler() != mine && entry.GetHandler() != local)
                        ++wrongAnswers;
                    if (files.ToAbsolutePath("relative").empty())
                        ++wrongAnswers;
                }
            });
    }
    for (int i = 0; i < 2000; ++i)
    {
        files.Mount(&data);
        files.Mount(&other);
        // Alternates the order, so removal meets both the first and the last mounted handler.
        files.Unmount(i % 2 == 0 ? &data : &other);
        files.Unmount(i % 2 == 0 ? &other : &data);
        if (i % 100 == 0)
            files.SetCurrentDirectory(i % 200 == 0 ? "/a" : "/b");
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    files.SetCurrentDirectory("");
}
} // namespace
