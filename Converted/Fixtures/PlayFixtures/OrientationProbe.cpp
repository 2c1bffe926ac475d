// Body of the orientation probe, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

// m_Frames++;
// int now = Screen.orientation;
// if (m_Frames == 1) { Probe.SayInt("orientation", now); Probe.SayInt("landscape", landscape.activeSelf ? 1 : 0); m_Seen = now; }
// else if (now != m_Seen) { Probe.SayInt("orientation", now); m_Seen = now; if (reloadOnTurn) SceneManager.LoadScene("Title"); }
// if (requests && (m_Frames == 20 || m_Frames == 40 || m_Frames == 60))
// { int value = m_Frames == 60 ? 5 : 4; Probe.SayInt("request", value); Screen.orientation = value; }
TV_BODY(Test_OrientationProbe_Update)
{
    TV_METHOD_INIT(Test_OrientationProbe_Update);
    (void)method;
    self->m_Frames = self->m_Frames + 1;
    const TarvicMethodInfo* sayInt = TV_METHOD(Test.Probe::SayInt(System.String, System.Int32));
    const int32_t now = KorvaEngine_Screen_get_orientation(TV_METHOD(KorvaEngine.Screen::get_orientation()));
    if (self->m_Frames == 1)
    {
        Test_Probe_SayInt(TV_STR("orientation"), now, sayInt);
        if (self->landscape == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        Test_Probe_SayInt(
            TV_STR("landscape"),
            KorvaEngine_GameObject_get_activeSelf(self->landscape, TV_METHOD(KorvaEngine.GameObject::get_activeSelf())) ? 1 : 0, sayInt);
        self->m_Seen = now;
    }
    else if (now != self->m_Seen)
    {
        Test_Probe_SayInt(TV_STR("orientation"), now, sayInt);
        self->m_Seen = now;
        if (self->reloadOnTurn)
            KorvaEngine_SceneManagement_SceneManager_LoadScene_String(
                TV_STR("Title"), TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadScene(System.String)));
    }
    if (self->requests && (self->m_Frames == 20 || self->m_Frames == 40 || self->m_Frames == 60))
    {
        const int32_t value = self->m_Frames == 60 ? 5 : 4;
        Test_Probe_SayInt(TV_STR("request"), value, sayInt);
        KorvaEngine_Screen_set_orientation(value, TV_METHOD(KorvaEngine.Screen::set_orientation(KorvaEngine.ScreenOrientation)));
    }
}
