#pragma once

// The native side of marshalling: reverse-call wrappers, through which native
// code calls static methods marked [MonoPInvokeCallback], and managed-to-native
// wrappers, through which a delegate made from a native function pointer
// calls that function.

#include <cstdint>
#include <string>

#include "tools/TarvicGen/Plan.h"

namespace tvgen
{
// Numbers both kinds of wrapper; fails on a marked method whose signature
// native code cannot call.
void PlanMarshalling(Plan& plan);

// -1 for none.
int32_t ReversePInvokeWrapperIndex(const Plan& plan, const Method* method);
int32_t DelegateWrapperIndex(const Plan& plan, const TypeDef* type);

// The wrappers' code and the tables g_TarvicReversePInvokeWrappers and
// g_TarvicDelegateWrappers, part of Stubs.cpp.
std::string MarshallingWrappers(Plan& plan);
} // namespace tvgen
