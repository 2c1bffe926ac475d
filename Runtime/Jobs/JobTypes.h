#pragma once

#include <cstddef>
#include <cstdint>

struct JobGroup;

// The unit of cache traffic between processors: the job system keeps state that
// several threads write on lines of its own.
constexpr size_t kJobCacheLine = 64;

// A job's work: called with the user data given at scheduling.
using JobFunc = void (*)(void* userData);
// One job of a parallel-for: called with the user data and its index.
using JobForEachFunc = void (*)(void* userData, unsigned index);

// The handle of a scheduled group. A null group holds no job. The version tells
// which use of the group record it names, so a fence stays valid after the
// record was recycled: the group's head version is version - 2 while the group is
// scheduled, version - 1 while it runs, and anything else means complete.
struct JobFence
{
    JobGroup* group = nullptr;
    uint64_t version = 0;
};

// Kinds of group and the flags word of the fence-level calls: the kind in the
// low bits, plus kJobFlagNullDependency to depend on nothing instead of the
// queue's empty group (the two mean the same).
enum JobGroupKind : uint32_t
{
    kJobGroupQueued = 0,
    kJobGroupReady = 1,
    kJobGroupMainThread = 4,
};

enum JobFlags : uint32_t
{
    kJobFlagNone = 0,
    kJobFlagReady = kJobGroupReady,
    kJobFlagNullDependency = 2,
    kJobFlagMainThread = kJobGroupMainThread,
};

// One single job of ScheduleMultipleJobs.
struct JobDescription
{
    JobFunc function;
    void* userData;
};
