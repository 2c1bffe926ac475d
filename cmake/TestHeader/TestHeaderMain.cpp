// The object that builds the precompiled test-framework header the test
// programs reuse; it has no tests of its own and is never linked.
#include <gtest/gtest.h>
