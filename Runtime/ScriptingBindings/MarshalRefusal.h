#pragma once

// Records holding a managed reference have no native form: each of their
// conversions raises a MarshalDirectiveException with the record's own text.

namespace korva::bindings
{
[[noreturn]] void RaiseMarshalRefusal(const char* message);
} // namespace korva::bindings
