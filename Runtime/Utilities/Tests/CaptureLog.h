#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

// What the action prints to standard output, where the engine's log goes.
inline std::string CaptureLog(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}
