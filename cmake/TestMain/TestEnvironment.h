#pragma once

#include <source_location>

#include <gtest/gtest.h>

// One test executable holds the test programs of a module, each run by its own
// CTest entry (--korva-program=NAME, see TestMain.cpp). Their global
// environments start process-wide state that two programs may set up
// differently, so each environment is registered with the source file that asks
// for it, and the test main installs only those of the selected program's
// files, in registration order (every one when no program is named).
//
// The same environment may be registered from several files; it is installed
// once. One registered after main has installed them (from a test's set-up) is
// added at once, as GoogleTest would. Returns the environment, as
// ::testing::AddGlobalTestEnvironment does.
::testing::Environment* RegisterTestEnvironment(::testing::Environment* environment, const char* file);

// For helpers that register on behalf of their caller: the file is the caller's.
inline ::testing::Environment* RegisterTestEnvironment(::testing::Environment* environment, std::source_location caller)
{
    return RegisterTestEnvironment(environment, caller.file_name());
}

#define KORVA_TEST_ENVIRONMENT(environment) ::RegisterTestEnvironment((environment), __FILE__)
