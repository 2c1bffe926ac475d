#pragma once

// The pause between the attempts of a retrying File::Open. Tests replace it to
// count the pauses without spending them; null restores Thread::Sleep.
namespace FileUtilitiesInternal
{
using RetrySleepFunction = void (*)(double seconds);
void SetRetrySleepFunction(RetrySleepFunction function);
} // namespace FileUtilitiesInternal
