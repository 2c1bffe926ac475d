// Bodies of the pointer and social probes, written as converted code calls its callees.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Probe.Say("<message>") for each pointer message.
TV_BODY(Test_PointerProbe_OnPress)
{
    TV_METHOD_INIT(Test_PointerProbe_OnPress);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnPress"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_PointerProbe_OnPressDrag)
{
    TV_METHOD_INIT(Test_PointerProbe_OnPressDrag);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnPressDrag"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_PointerProbe_OnReleaseOnTarget)
{
    TV_METHOD_INIT(Test_PointerProbe_OnReleaseOnTarget);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnReleaseOnTarget"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_PointerProbe_OnRelease)
{
    TV_METHOD_INIT(Test_PointerProbe_OnRelease);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnRelease"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_PointerProbe_OnHoverEnter)
{
    TV_METHOD_INIT(Test_PointerProbe_OnHoverEnter);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnHoverEnter"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_PointerProbe_OnHoverStay)
{
    TV_METHOD_INIT(Test_PointerProbe_OnHoverStay);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnHoverStay"), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_PointerProbe_OnHoverExit)
{
    TV_METHOD_INIT(Test_PointerProbe_OnHoverExit);
    (void)method;
    (void)self;
    Test_Probe_Say(TV_STR("OnHoverExit"), TV_METHOD(Test.Probe::Say(System.String)));
}

// PlayerPrefs.SetInt("a@b", 3); Probe.SayInt("prefs", PlayerPrefs.GetInt("a_b"));
// Social.localUser.Authenticate(OnAuthenticated);
TV_BODY(Test_SocialProbe_Start)
{
    TV_METHOD_INIT(Test_SocialProbe_Start);
    (void)method;
    KorvaEngine_PlayerPrefs_SetInt(TV_STR("a@b"), 3, TV_METHOD(KorvaEngine.PlayerPrefs::SetInt(System.String, System.Int32)));
    Test_Probe_SayInt(TV_STR("prefs"),
                      KorvaEngine_PlayerPrefs_GetInt_String(TV_STR("a_b"), TV_METHOD(KorvaEngine.PlayerPrefs::GetInt(System.String))),
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    auto* callback = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
    System_Action_System_Boolean_ctor(callback, reinterpret_cast<System_Object*>(self),
                                      reinterpret_cast<intptr_t>(TV_METHOD(Test.SocialProbe::OnAuthenticated(System.Boolean))),
                                      TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
    System_Object* user = KorvaEngine_Social_get_localUser(TV_METHOD(KorvaEngine.Social::get_localUser()));
    KorvaEngine_SocialPlatforms_LocalUser_Authenticate(
        reinterpret_cast<KorvaEngine_SocialPlatforms_LocalUser*>(user), callback,
        TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::Authenticate(System.Action<System.Boolean>)));
}

// Probe.SayInt("authenticated", success ? 1 : 0); Social.ReportScore(7, "board", OnScoreReported);
TV_BODY(Test_SocialProbe_OnAuthenticated)
{
    TV_METHOD_INIT(Test_SocialProbe_OnAuthenticated);
    (void)method;
    Test_Probe_SayInt(TV_STR("authenticated"), success ? 1 : 0, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    auto* callback = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
    System_Action_System_Boolean_ctor(callback, reinterpret_cast<System_Object*>(self),
                                      reinterpret_cast<intptr_t>(TV_METHOD(Test.SocialProbe::OnScoreReported(System.Boolean))),
                                      TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Social_ReportScore(7, TV_STR("board"), callback,
                                   TV_METHOD(KorvaEngine.Social::ReportScore(System.Int64, System.String, System.Action<System.Boolean>)));
}

// Probe.SayInt("score reported", success ? 1 : 0);
TV_BODY(Test_SocialProbe_OnScoreReported)
{
    TV_METHOD_INIT(Test_SocialProbe_OnScoreReported);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("score reported"), success ? 1 : 0, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}
