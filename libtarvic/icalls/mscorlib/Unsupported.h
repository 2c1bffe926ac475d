#pragma once

// The calls that exist only to say a feature is missing raise
// NotSupportedException with a text naming where the call lives:
// "libtarvic/icalls/mscorlib/<folder>/<class>(<line>) : Unsupported internal
// call for TARVIC:<class>::<method> - <reason>".

namespace tarvic::icalls::mscorlib
{
// The reasons the unsupported calls give.
inline constexpr const char* kNotSupportedByRuntime = "\"This icall is not supported by tarvic.\"";
inline constexpr const char* kEmitNotSupported = "System.Reflection.Emit is not supported.";
inline constexpr const char* kRemotingNotSupported = "System.Runtime.Remoting is not supported.";

[[noreturn]] void RaiseUnsupported(const char* folder, const char* className, const char* methodName, int line, const char* reason);
} // namespace tarvic::icalls::mscorlib
