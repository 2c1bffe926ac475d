#pragma once

// The engine's side of a world stop (the liveness walk suspending every thread
// attached to the managed runtime): before the stop the stopping thread takes,
// in rank order, every lock in WorldStopRanks.inc, so that no suspended thread
// holds one the walk's own allocations and log writes need; after the world
// runs again it releases them. In between the stopping thread passes those
// locks as their owner, and in a debug build any other ranked lock it takes
// stops the process with the lock's name. Not nestable; one stopping thread at
// a time (the walk runs on the main thread).
void HoldLocksForWorldStop();
void ReleaseLocksAfterWorldStop();
