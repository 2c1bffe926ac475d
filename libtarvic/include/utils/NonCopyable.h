#pragma once

namespace tarvic::utils
{
// Base of records that own system objects (mutexes, events, handles) and so
// must never be copied or moved.
class NonCopyable
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};
} // namespace tarvic::utils
