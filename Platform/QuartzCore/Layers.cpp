#include "Platform/QuartzCore/Layers.h"

ObjCClass& CAEAGLLayerClass()
{
    static ObjCClass& cls = ObjCRegisterClass("CAEAGLLayer", "CALayer", [](ObjCClass& c) -> ObjCObject* { return new CAEAGLLayer(&c); });
    return cls;
}

namespace
{
int32_t s_TransactionDepth = 0;
int64_t s_TransactionCommits = 0;
} // namespace

void CATransaction::Begin()
{
    ++s_TransactionDepth;
}

void CATransaction::Commit()
{
    if (s_TransactionDepth == 0)
        return;
    if (--s_TransactionDepth == 0)
        ++s_TransactionCommits;
}

int32_t CATransaction::GetDepth()
{
    return s_TransactionDepth;
}

int64_t CATransaction::GetCommitCount()
{
    return s_TransactionCommits;
}
