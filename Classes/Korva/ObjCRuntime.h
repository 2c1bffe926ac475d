#pragma once

#include "Platform/Foundation/ObjCRuntime.h"

// The platform's assertion handler as the shell uses it for its programming
// checks: prints "Assertion failure in <source>: <message>" to standard error
// (the source a path under Classes/) and ends the process.
[[noreturn]] void KorvaAssertionFailure(const char* message, const char* source);

// Adds an instance method to the class or, when the class has its own of that
// name, replaces its implementation. The class must already answer the
// selector (its own or an inherited method): otherwise the assertion "m" fails.
void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, ObjCMethodImp imp);
