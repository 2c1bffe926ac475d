// Bodies of the script-field fixtures: the callbacks journal.

#include "tarvic-program.h"

// Serialization callbacks add fixed lines to the journal, which shows which of them ran and in
// what order. They neither read nor change the object, so its field values are unaffected by the
// recording.
TV_BODY(Test_Stats_OnBeforeSerialize)
{
    TV_METHOD_INIT(Test_Stats_OnBeforeSerialize);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("Stats OnBeforeSerialize"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_Stats_OnAfterDeserialize)
{
    TV_METHOD_INIT(Test_Stats_OnAfterDeserialize);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("Stats OnAfterDeserialize"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// The type name leads the text, so these lines can be told from those of Stats in a shared
// journal.
TV_BODY(Test_Everything_OnBeforeSerialize)
{
    TV_METHOD_INIT(Test_Everything_OnBeforeSerialize);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("Everything OnBeforeSerialize"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Test_Everything_OnAfterDeserialize)
{
    TV_METHOD_INIT(Test_Everything_OnAfterDeserialize);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(TV_STR("Everything OnAfterDeserialize"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}
