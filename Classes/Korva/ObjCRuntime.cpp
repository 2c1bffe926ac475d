#include "Classes/Korva/ObjCRuntime.h"

#include <cstdio>
#include <cstdlib>

void KorvaAssertionFailure(const char* message, const char* source)
{
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failure in %s: %s\n", source != nullptr ? source : "", message != nullptr ? message : "");
    std::fflush(stderr);
    std::abort();
}

void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, ObjCMethodImp imp)
{
    // The type of the method the class already answers is the new one's.
    if (cls == nullptr || selector == nullptr || cls->FindInstanceMethod(selector) == nullptr)
        KorvaAssertionFailure("m", "Classes/Korva/ObjCRuntime");
    if (!cls->AddMethod(selector, imp))
        cls->ReplaceMethod(selector, imp);
}
