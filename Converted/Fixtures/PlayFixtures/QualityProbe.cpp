// Body of the quality probe, written as converted code calls its callees.

#include "tarvic-program.h"

// Probe.SayQualityLevel("quality");
TV_BODY(Test_QualityProbe_Start)
{
    TV_METHOD_INIT(Test_QualityProbe_Start);
    (void)method;
    (void)self;
    Test_Probe_SayQualityLevel(TV_STR("quality"), TV_METHOD(Test.Probe::SayQualityLevel(System.String)));
}
