// Body of the life-cycle probe, written as converted code calls its callees.

#include "tarvic-program.h"

// Probe.Say("OnApplicationFocus " + (focus ? "True" : "False"));
TV_BODY(Test_PauseProbe_OnApplicationFocus)
{
    TV_METHOD_INIT(Test_PauseProbe_OnApplicationFocus);
    (void)method;
    (void)self;
    Test_Probe_Say(focus ? TV_STR("OnApplicationFocus True") : TV_STR("OnApplicationFocus False"),
                   TV_METHOD(Test.Probe::Say(System.String)));
}

// Probe.Say("OnApplicationPause " + (paused ? "True" : "False"));
TV_BODY(Test_PauseProbe_OnApplicationPause)
{
    TV_METHOD_INIT(Test_PauseProbe_OnApplicationPause);
    (void)method;
    (void)self;
    Test_Probe_Say(paused ? TV_STR("OnApplicationPause True") : TV_STR("OnApplicationPause False"),
                   TV_METHOD(Test.Probe::Say(System.String)));
}
