// Body of the URL-opening probe, written as converted code calls its callees.

#include "tarvic-program.h"

// Application.OpenURL("https://example.invalid/x");
TV_BODY(Test_OpenURLProbe_Start)
{
    TV_METHOD_INIT(Test_OpenURLProbe_Start);
    (void)method;
    (void)self;
    KorvaEngine_Application_OpenURL(TV_STR("https://example.invalid/x"), TV_METHOD(KorvaEngine.Application::OpenURL(System.String)));
}
