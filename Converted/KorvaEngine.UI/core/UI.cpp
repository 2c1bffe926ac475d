// Bodies of the UI stand-ins, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// m_Text = String.Empty;
TV_BODY(KorvaEngine_UI_Text_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_ctor);
    (void)method;
    self->m_Text = TV_STR("");
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_Text_get_text)
{
    (void)method;
    return self->m_Text;
}

// A null text is kept as the empty string, as the library does.
TV_BODY(KorvaEngine_UI_Text_set_text)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_text);
    (void)method;
    self->m_Text = value != nullptr ? value : TV_STR("");
}
