// Bodies of the layout probes, written as converted code calls its callees.

#include <string>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Joins the label and a fixed suffix into one managed string and hands it to the event log. The
// suffixes bring their own leading space, so a label "A" with " input h" gives "A input h". The
// caller resolves the method handle for the write and passes it in.
void LayoutProbeWrite(System_String* label, const char* what, const TarvicMethodInfo* write)
{
    // A null label counts as empty, so the call is still logged and the line then starts with the
    // suffix's space.
    std::string line = label != nullptr ? tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(label)) : std::string();
    line += what;
    UIFixtures_EventLog_Write(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), write);
}
} // namespace

TV_BODY(UIFixtures_LayoutElementProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_LayoutElementProbe_ctor);
    (void)method;
    // All six sizes start at -1, so a getter returns -1 rather than 0 until a field is set. The
    // priority is not part of this and is left untouched here.
    self->minW = self->prefW = self->flexW = self->minH = self->prefH = self->flexH = -1.0f;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Logs the call and computes nothing. The size getters therefore return the same field values
// whether or not an input pass has run.
TV_BODY(UIFixtures_LayoutElementProbe_CalculateLayoutInputHorizontal)
{
    TV_METHOD_INIT(UIFixtures_LayoutElementProbe_CalculateLayoutInputHorizontal);
    (void)method;
    LayoutProbeWrite(self->label, " input h", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_LayoutElementProbe_CalculateLayoutInputVertical)
{
    TV_METHOD_INIT(UIFixtures_LayoutElementProbe_CalculateLayoutInputVertical);
    (void)method;
    LayoutProbeWrite(self->label, " input v", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// The getters return the stored field and write no log line, so the log shows the input passes but
// not how often a size was queried.
TV_BODY(UIFixtures_LayoutElementProbe_get_minWidth)
{
    (void)method;
    return self->minW;
}

TV_BODY(UIFixtures_LayoutElementProbe_get_preferredWidth)
{
    (void)method;
    return self->prefW;
}

TV_BODY(UIFixtures_LayoutElementProbe_get_flexibleWidth)
{
    (void)method;
    return self->flexW;
}

TV_BODY(UIFixtures_LayoutElementProbe_get_minHeight)
{
    (void)method;
    return self->minH;
}

TV_BODY(UIFixtures_LayoutElementProbe_get_preferredHeight)
{
    (void)method;
    return self->prefH;
}

TV_BODY(UIFixtures_LayoutElementProbe_get_flexibleHeight)
{
    (void)method;
    return self->flexH;
}

TV_BODY(UIFixtures_LayoutElementProbe_get_layoutPriority)
{
    (void)method;
    return self->priority;
}

TV_BODY(UIFixtures_LayoutControllerProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_LayoutControllerProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// Only the call is recorded; no rect is moved or resized, so the log gives the order of the
// horizontal and vertical passes.
TV_BODY(UIFixtures_LayoutControllerProbe_SetLayoutHorizontal)
{
    TV_METHOD_INIT(UIFixtures_LayoutControllerProbe_SetLayoutHorizontal);
    (void)method;
    LayoutProbeWrite(self->label, " set h", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_LayoutControllerProbe_SetLayoutVertical)
{
    TV_METHOD_INIT(UIFixtures_LayoutControllerProbe_SetLayoutVertical);
    (void)method;
    LayoutProbeWrite(self->label, " set v", TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Chains to the controller probe's constructor, which in turn runs the MonoBehaviour one. The cast
// needs this type to begin with the controller probe's fields.
TV_BODY(UIFixtures_LayoutGroupProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_LayoutGroupProbe_ctor);
    (void)method;
    UIFixtures_LayoutControllerProbe_ctor(reinterpret_cast<UIFixtures_LayoutControllerProbe*>(self),
                                          TV_METHOD(UIFixtures.LayoutControllerProbe::.ctor()));
}

TV_BODY(UIFixtures_LayoutSelfProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_LayoutSelfProbe_ctor);
    (void)method;
    UIFixtures_LayoutControllerProbe_ctor(reinterpret_cast<UIFixtures_LayoutControllerProbe*>(self),
                                          TV_METHOD(UIFixtures.LayoutControllerProbe::.ctor()));
}

TV_BODY(UIFixtures_LayoutIgnorerProbe_ctor)
{
    TV_METHOD_INIT(UIFixtures_LayoutIgnorerProbe_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(UIFixtures_LayoutIgnorerProbe_get_ignoreLayout)
{
    (void)method;
    return self->ignore;
}

TV_BODY(Test_AlphaThresholdProbe_Awake)
{
    TV_METHOD_INIT(Test_AlphaThresholdProbe_Awake);
    (void)method;
    // The threshold is copied to the image once, on Awake; a later change of the field does not
    // reach the image from here. Without a target nothing happens.
    if (self->target != nullptr)
        KorvaEngine_UI_Image_set_alphaHitTestMinimumThreshold(
            self->target, self->threshold, TV_METHOD(KorvaEngine.UI.Image::set_alphaHitTestMinimumThreshold(System.Single)));
}
