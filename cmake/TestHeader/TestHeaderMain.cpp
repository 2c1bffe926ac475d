// The program that builds the precompiled test-framework header the test
// executables reuse; it has no tests of its own and is never run.
#include <gtest/gtest.h>
