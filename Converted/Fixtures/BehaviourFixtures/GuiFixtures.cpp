// Bodies of the GUI pass tests' classes.

#include <cstdio>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

// Bodies for GUI callbacks and a derived exit exception. The constructor hands straight on to its
// base, the two OnGUI bodies draw nothing, and Draw records the size limits of the current layout
// root in the journal.
TV_BODY(Fixtures_Gui_DerivedExit_ctor)
{
    TV_METHOD_INIT(Fixtures_Gui_DerivedExit_ctor);
    (void)method;
    KorvaEngine_GUIPassExitException_ctor(reinterpret_cast<KorvaEngine_GUIPassExitException*>(self),
                                          TV_METHOD(KorvaEngine.GUIPassExitException::.ctor()));
}

TV_BODY(Fixtures_Gui_Targeted_OnGUI)
{
    TV_METHOD_INIT(Fixtures_Gui_Targeted_OnGUI);
    (void)method;
    (void)self;
}

TV_BODY(Fixtures_Gui_Untargeted_OnGUI)
{
    TV_METHOD_INIT(Fixtures_Gui_Untargeted_OnGUI);
    (void)method;
    (void)self;
}

TV_BODY(Fixtures_Gui_Windows_Draw)
{
    TV_METHOD_INIT(Fixtures_Gui_Windows_Draw);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility));
    // The root is looked up at each call, so the line shows the limits of the layout state that is
    // current at that moment.
    KorvaEngine_GUILayoutContainer* root = statics->currentState->root;
    char line[128];
    // With id 3 and limits 10, 200.5, 0 and 50 the line reads "window 3 10 200.5 0 50".
    std::snprintf(line, sizeof(line), "window %d %g %g %g %g", id, double(root->minWidth), double(root->maxWidth), double(root->minHeight),
                  double(root->maxHeight));
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}
