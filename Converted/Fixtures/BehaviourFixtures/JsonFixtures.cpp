// Bodies of the JSON script-field fixtures: the style's after-read call journals.

#include "tarvic-program.h"

TV_BODY(Test_FakeStyle_InternalOnAfterDeserialize)
{
    TV_METHOD_INIT(Test_FakeStyle_InternalOnAfterDeserialize);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("FakeStyle InternalOnAfterDeserialize"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}
