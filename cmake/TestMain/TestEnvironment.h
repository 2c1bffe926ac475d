#pragma once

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

// A helper that registers on behalf of its caller takes the caller's file as a
// default argument, const char* file = __builtin_FILE(), and passes it on.
#define KORVA_TEST_ENVIRONMENT(environment) ::RegisterTestEnvironment((environment), __FILE__)
