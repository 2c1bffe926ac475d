#include "Platform/QuartzCore/Layers.h"

ObjCClass& CAEAGLLayerClass()
{
    static ObjCClass& cls = ObjCRegisterClass("CAEAGLLayer", "CALayer", [](ObjCClass& c) -> ObjCObject* { return new CAEAGLLayer(&c); });
    return cls;
}
