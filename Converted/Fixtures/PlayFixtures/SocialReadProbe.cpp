// Bodies of the social read-back probe, written as converted code calls its callees.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// The probe's method as the delegate's target, through the shared form of a
// one-reference action.
template <class Action>
Action* NewObjectAction(TarvicClass* actionClass, Test_SocialReadProbe* self, const TarvicMethodInfo* target,
                        const TarvicMethodInfo* constructor)
{
    // The class decides which closed action type is allocated, while the shared constructor serves
    // them all, hence the casts. They check nothing, so the caller must pass an `Action`, class,
    // target and constructor that belong to the same action type.
    auto* made = reinterpret_cast<Action*>(tarvic::vm::Object::New(actionClass));
    System_Action_Shared_ctor(reinterpret_cast<System_Action_System_Object*>(made), reinterpret_cast<System_Object*>(self),
                              reinterpret_cast<intptr_t>(target), constructor);
    return made;
}

// Probe.SayInts(text, new[] { first, second }), with the body's usages of
// System.Int32 and Probe.SayInts.
void SayPair(System_String* text, int32_t first, int32_t second, TarvicClass* intClass, const TarvicMethodInfo* sayInts)
{
    // `intClass` must be the class of System.Int32, because the slots are written as 32-bit
    // integers.
    TarvicArray* values = tarvic::vm::Array::New(intClass, 2);
    auto* slots = reinterpret_cast<int32_t*>(tarvic::vm::Array::GetFirstElementAddress(values));
    slots[0] = first;
    slots[1] = second;
    Test_Probe_SayInts(text, values, sayInts);
}
} // namespace

// Social.localUser.Authenticate(OnAuthenticated);
TV_BODY(Test_SocialReadProbe_Start)
{
    // First link of a chain of callbacks: Authenticate leads to OnAuthenticated, which loads the
    // achievements; OnAchievements then loads the scores, and OnScores ends the chain. Each step
    // is requested from the callback before it, so the reports keep that order.
    TV_METHOD_INIT(Test_SocialReadProbe_Start);
    (void)method;
    // Built with its own constructor instead of NewObjectAction, since a Boolean argument is a
    // value and the shared form is for a reference.
    auto* callback = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
    System_Action_System_Boolean_ctor(callback, reinterpret_cast<System_Object*>(self),
                                      reinterpret_cast<intptr_t>(TV_METHOD(Test.SocialReadProbe::OnAuthenticated(System.Boolean))),
                                      TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
    System_Object* user = KorvaEngine_Social_get_localUser(TV_METHOD(KorvaEngine.Social::get_localUser()));
    // The user arrives as a plain object and is taken for a LocalUser by a bare cast, without a
    // type check at run time.
    KorvaEngine_SocialPlatforms_LocalUser_Authenticate(
        reinterpret_cast<KorvaEngine_SocialPlatforms_LocalUser*>(user), callback,
        TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::Authenticate(System.Action<System.Boolean>)));
}

// frames++;
TV_BODY(Test_SocialReadProbe_Update)
{
    TV_METHOD_INIT(Test_SocialReadProbe_Update);
    (void)method;
    // The count goes out with the focus and authentication reports and shows how many updates came
    // before them.
    self->frames = self->frames + 1;
}

// Probe.SayInts("OnApplicationFocus", new[] { focus ? 1 : 0, frames });
TV_BODY(Test_SocialReadProbe_OnApplicationFocus)
{
    TV_METHOD_INIT(Test_SocialReadProbe_OnApplicationFocus);
    (void)method;
    // Focus gained after three updates reports 1 and 3, counting from zero.
    SayPair(TV_STR("OnApplicationFocus"), focus ? 1 : 0, self->frames, TV_CLASS(System.Int32),
            TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));
}

// Probe.SayInts("authenticated", new[] { success ? 1 : 0, frames });
// var user = (LocalUser)Social.localUser;
// Probe.SayText("user " + user.id, user.userName);
// ((GameCenterPlatform)Social.Active).LoadAchievements(OnAchievements);
TV_BODY(Test_SocialReadProbe_OnAuthenticated)
{
    TV_METHOD_INIT(Test_SocialReadProbe_OnAuthenticated);
    (void)method;
    // The outcome is reported but does not steer the code: the user is read and the achievements
    // are requested after a failure too.
    SayPair(TV_STR("authenticated"), success ? 1 : 0, self->frames, TV_CLASS(System.Int32),
            TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));
    // Fetched again instead of being kept from the start body, and viewed as a UserProfile, whose
    // getters supply the id and the name.
    auto* user = reinterpret_cast<KorvaEngine_SocialPlatforms_UserProfile*>(
        KorvaEngine_Social_get_localUser(TV_METHOD(KorvaEngine.Social::get_localUser())));
    System_String* id = KorvaEngine_SocialPlatforms_UserProfile_get_id(user, TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::get_id()));
    Test_Probe_SayText(
        System_String_Concat_String_String(TV_STR("user "), id, TV_METHOD(System.String::Concat(System.String, System.String))),
        KorvaEngine_SocialPlatforms_UserProfile_get_userName(user, TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::get_userName())),
        TV_METHOD(Test.Probe::SayText(System.String, System.String)));
    // The callback carries this probe as its target, so OnAchievements runs on the same instance.
    auto* callback = NewObjectAction<System_Action_IAchievementArray>(
        TV_CLASS(System.Action<KorvaEngine.SocialPlatforms.IAchievement[]>), self,
        TV_METHOD(Test.SocialReadProbe::OnAchievements(KorvaEngine.SocialPlatforms.IAchievement[])),
        TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IAchievement[]>::.ctor(System.Object, System.IntPtr)));
    // The active platform is taken for a GameCenterPlatform without a check at run time, so it has
    // to be one.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements(
        reinterpret_cast<KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform*>(
            KorvaEngine_Social_get_Active(TV_METHOD(KorvaEngine.Social::get_Active()))),
        callback,
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LoadAchievements(
            System.Action<KorvaEngine.SocialPlatforms.IAchievement[]>)));
}

// foreach (Achievement a in achievements)
//     Probe.SayInts(a.id, new[] { (int)a.percentCompleted, a.completed ? 1 : 0 });
// ((GameCenterPlatform)Social.Active).LoadScores("best_level", OnScores);
TV_BODY(Test_SocialReadProbe_OnAchievements)
{
    TV_METHOD_INIT(Test_SocialReadProbe_OnAchievements);
    (void)method;
    // A null array is treated as an empty one: no achievement is reported, yet the scores are
    // still requested below.
    const uint32_t count = achievements != nullptr ? tarvic::vm::Array::GetLength(achievements) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The array stores references, so an element is one pointer wide and is read once to reach
        // the object. The array is declared with the interface type; the cast assumes that the
        // elements are of the concrete Achievement class.
        auto* achievement = *reinterpret_cast<KorvaEngine_SocialPlatforms_Achievement**>(
            tarvic::vm::Array::GetElementAddress(achievements, sizeof(void*), i));
        // The cast cuts off the fraction, so 99.9 is reported as 99 and does not pass for 100. The
        // completed flag follows as its own number.
        SayPair(KorvaEngine_SocialPlatforms_Achievement_get_id(achievement, TV_METHOD(KorvaEngine.SocialPlatforms.Achievement::get_id())),
                static_cast<int32_t>(KorvaEngine_SocialPlatforms_Achievement_get_percentCompleted(
                    achievement, TV_METHOD(KorvaEngine.SocialPlatforms.Achievement::get_percentCompleted()))),
                KorvaEngine_SocialPlatforms_Achievement_get_completed(achievement,
                                                                      TV_METHOD(KorvaEngine.SocialPlatforms.Achievement::get_completed()))
                    ? 1
                    : 0,
                TV_CLASS(System.Int32), TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));
    }
    // Made after the loop, so the achievement lines come out before the scores are asked for.
    auto* callback = NewObjectAction<System_Action_IScoreArray>(
        TV_CLASS(System.Action<KorvaEngine.SocialPlatforms.IScore[]>), self,
        TV_METHOD(Test.SocialReadProbe::OnScores(KorvaEngine.SocialPlatforms.IScore[])),
        TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IScore[]>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_String_Action_IScoreArray(
        reinterpret_cast<KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform*>(
            KorvaEngine_Social_get_Active(TV_METHOD(KorvaEngine.Social::get_Active()))),
        TV_STR("best_level"), callback,
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LoadScores(
            System.String, System.Action<KorvaEngine.SocialPlatforms.IScore[]>)));
}

// foreach (Score s in scores) Probe.SayLong(s.leaderboardID, s.value);
TV_BODY(Test_SocialReadProbe_OnScores)
{
    TV_METHOD_INIT(Test_SocialReadProbe_OnScores);
    (void)method;
    (void)self;
    // Null and empty arrays both report nothing.
    const uint32_t count = scores != nullptr ? tarvic::vm::Array::GetLength(scores) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Read in the same way as an achievement: one pointer per element, taken for the concrete
        // Score class.
        auto* score =
            *reinterpret_cast<KorvaEngine_SocialPlatforms_Score**>(tarvic::vm::Array::GetElementAddress(scores, sizeof(void*), i));
        // The value is passed on as a 64-bit integer, so a score beyond the 32-bit range is not
        // cut, as it would be through SayPair.
        Test_Probe_SayLong(
            KorvaEngine_SocialPlatforms_Score_get_leaderboardID(score, TV_METHOD(KorvaEngine.SocialPlatforms.Score::get_leaderboardID())),
            KorvaEngine_SocialPlatforms_Score_get_value(score, TV_METHOD(KorvaEngine.SocialPlatforms.Score::get_value())),
            TV_METHOD(Test.Probe::SayLong(System.String, System.Int64)));
    }
}
