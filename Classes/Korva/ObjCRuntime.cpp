#include "Classes/Korva/ObjCRuntime.h"

void KorvaAssertionFailure(const char* message, const char* source)
{
    NSAssertionFailure(message, source);
}

void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, ObjCMethodImp imp)
{
    // The type of the method the class already answers is the new one's.
    if (cls == nullptr || selector == nullptr || cls->FindInstanceMethod(selector) == nullptr)
        KorvaAssertionFailure("m", "Classes/Korva/ObjCRuntime");
    if (!cls->AddMethod(selector, imp))
        cls->ReplaceMethod(selector, imp);
}
