// Bodies of the benchmark scripts: empty.

#include "tarvic-program.h"

TV_BODY(Fixtures_Bench_EmptyUpdate_Update)
{
    (void)self;
    (void)method;
}

TV_BODY(Fixtures_Bench_EmptyUpdate_Ping)
{
    (void)self;
    (void)method;
}

TV_BODY(Fixtures_Bench_EmptyOnGUI_OnGUI)
{
    (void)self;
    (void)method;
}
