#pragma once

// A table of calls and what each must raise, checked in one loop: how the
// tests of the internal-call bodies state their error rows.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"

namespace module_bindings_testing
{
// A call and what it must raise (an empty class name: nothing).
struct RaiseCase
{
    const char* name;
    std::function<void()> call;
    const char* className;
    const char* message;
};

template <size_t Count> void ExpectRaises(const RaiseCase (&cases)[Count])
{
    for (const RaiseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const behaviour_testing::RaisedException raised = behaviour_testing::RaisedBy(c.call);
        EXPECT_EQ(c.className, raised.className);
        EXPECT_EQ(c.message, raised.message);
    }
}
} // namespace module_bindings_testing
