// The Game Center platform's managed side: the authentication check before
// every request, the caches the engine's answers fill, the entry points the
// engine's Game Center layer calls by name, the records' conversions and the
// leaderboard queries.

#include <cstdint>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using GcPlatformStatics = KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_StaticFields;

// Allocates a managed object of klass and views it as a T. No constructor runs here, so callers in
// this file follow it with the matching ctor call before using the object. The cast is unchecked:
// T and klass have to name the same type, or later field accesses go through the wrong layout.
template <typename T> T* GcNew(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

// Gives the slot itself for an array of references, so the result can be read or assigned. The
// index is not compared with the length and the array is not tested for null, so callers settle
// both first, usually through GcLength.
System_Object*& GcElement(TarvicArray* array, uint32_t index)
{
    return *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), index));
}

// The counterpart for arrays whose elements are structs stored inline. The step between elements
// is sizeof(T), so T has to be the array's real element type: with a 24-byte T, index 2 lies 48
// bytes past the first element. The reference points into the array, not to a copy.
template <typename T> T& GcValueElement(TarvicArray* array, uint32_t index)
{
    return *reinterpret_cast<T*>(tarvic::vm::Array::GetElementAddress(array, sizeof(T), index));
}

// Reads the length the way managed code does: a null array raises a null reference exception
// instead of being read. Code after a call can therefore take the array as non-null.
uint32_t GcLength(TarvicArray* array)
{
    if (array == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return tarvic::vm::Array::GetLength(array);
}

// The array kept for size elements: the same one when it has that length.
TarvicArray* GcSized(TarvicArray* array, int32_t size, TarvicClass* element)
{
    // An array that already has the right length is returned as it is, with its old elements still
    // in it until the setters overwrite them. Asking for 5 with a 5-element array gives the same
    // object back; asking for 4 goes on to allocate a new one.
    if (array != nullptr && int32_t(tarvic::vm::Array::GetLength(array)) == size)
        return array;
    // A negative size can't equal a length, so it gets here whatever the array was, and raises the
    // overflow exception that managed code gives for a negative array size. Size 0 is valid and
    // yields an empty array.
    if (size < 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetOverflowException("Arithmetic operation resulted in an overflow."));
    // Slots of a new reference array start as null, so a setter has to fill a slot before
    // something reads an object from it.
    return tarvic::vm::Array::New(element, size);
}

// Keeps the two-step raise in one place. Callers carry on with the index straight after the call,
// so they depend on this not returning.
void GcRaiseIndexOutOfRange()
{
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
}
} // namespace

// ---- record conversions -----------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile)
{
    // Builds a new managed profile on each call, so converting the same data twice gives two
    // separate objects that share the same string and image references.
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile);
    (void)method;
    auto* profile = GcNew<KorvaEngine_SocialPlatforms_UserProfile>(TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile));
    // The friend flag is an integer compared with exactly 1, so 0 or 2 both mean not a friend. The
    // Int32 argument is the constant 3 for each profile built here and doesn't depend on the
    // engine's data.
    KorvaEngine_SocialPlatforms_UserProfile_ctor_String_String_Boolean_Int32_Texture2D(
        profile, self->userName, self->userID, self->isFriend == 1, 3, self->image,
        TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::.ctor(System.String, System.String, System.Boolean, System.Int32,
                                                                 KorvaEngine.Texture2D)));
    return profile;
}

// Inside the array the element becomes the profile; outside it a text is
// logged and nothing is stored.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray);
    (void)method;
    // The array comes by reference, from the platform's static friends or users field, so the
    // current array is read once here and both the check and the store use that same one.
    TarvicArray* target = *array;
    // The length is taken before the number is tested, so a null array raises even when the number
    // is negative. SafeSetUserImage tests in the other order.
    const uint32_t length = GcLength(target);
    // The sign test comes first, so the cast to unsigned only sees values from 0 up. With a length
    // of 3, numbers 0 to 2 pass, while 3 and -1 are logged and dropped.
    if (number < 0 || uint32_t(number) >= length)
    {
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("The user index is outside the user array.")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
        return;
    }
    // The conversion sits after the range check, so a rejected number costs no allocation. A slot
    // that was already filled gets a new profile, which also drops an image set on the old one
    // unless the new data brings its own.
    GcElement(target, uint32_t(number)) =
        reinterpret_cast<System_Object*>(KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcUserProfileData::ToUserProfile())));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData_ToAchievementDescription)
{
    // Copies the engine's record into a new managed description. The image given here can be
    // replaced later by SetAchievementDescriptionImage, which works on the object stored in the
    // cache.
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData_ToAchievementDescription);
    (void)method;
    auto* description =
        GcNew<KorvaEngine_SocialPlatforms_AchievementDescription>(TV_CLASS(KorvaEngine.SocialPlatforms.AchievementDescription));
    // Arguments are matched by position, and the achieved text comes before the unachieved one.
    // Both are strings, so swapping them would still compile. The hidden flag is true for anything
    // other than 0, unlike the friend flag above, which needs exactly 1.
    KorvaEngine_SocialPlatforms_AchievementDescription_ctor(
        description, self->m_Identifier, self->m_Title, self->m_Image, self->m_AchievedDescription, self->m_UnachievedDescription,
        self->m_Hidden != 0, self->m_Points,
        TV_METHOD(KorvaEngine.SocialPlatforms.AchievementDescription::.ctor(System.String, System.String, KorvaEngine.Texture2D,
                                                                            System.String, System.String, System.Boolean, System.Int32)));
    return description;
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement);
    (void)method;
    // The engine reports the time as a count of seconds since the start of 1970, so the date is
    // built by adding that count to the epoch: 86400 becomes 2 January 1970 at midnight. A count
    // of 0 gives the epoch itself, not an empty date.
    System_DateTime epoch{};
    System_DateTime_ctor_Int32_Int32_Int32(&epoch, 1970, 1, 1, TV_METHOD(System.DateTime::.ctor(System.Int32, System.Int32, System.Int32)));
    const System_DateTime date =
        System_DateTime_AddSeconds(&epoch, double(self->m_LastReportedDate), TV_METHOD(System.DateTime::AddSeconds(System.Double)));
    auto* achievement = GcNew<KorvaEngine_SocialPlatforms_Achievement>(TV_CLASS(KorvaEngine.SocialPlatforms.Achievement));
    // Completed and hidden are neighbouring booleans, so their order matters and the compiler
    // can't catch a swap. The percentage is passed on as received, with no clamping and no
    // comparison with the completed flag.
    KorvaEngine_SocialPlatforms_Achievement_ctor_String_Double_Boolean_Boolean_DateTime(
        achievement, self->m_Identifier, self->m_PercentCompleted, self->m_Completed != 0, self->m_Hidden != 0, date,
        TV_METHOD(
            KorvaEngine.SocialPlatforms.Achievement::.ctor(System.String, System.Double, System.Boolean, System.Boolean, System.DateTime)));
    return achievement;
}

// The two halves are the int64 score, the low one unsigned.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore);
    (void)method;
    // Both halves go through uint32_t before widening. A low half of -1 with a high half of 1
    // gives 0x1FFFFFFFF, or 8589934591; widened with its sign, the low half would fill the upper
    // 32 bits with ones and the result would be -1. The sign of the score comes from the high
    // half: -1 and -2 together give -2.
    const int64_t value = int64_t((uint64_t(uint32_t(self->m_ValueHigh)) << 32) | uint64_t(uint32_t(self->m_ValueLow)));
    // Same conversion as for achievements: seconds counted from 1 January 1970. The three-integer
    // constructor leaves the DateTime's kind unspecified, so code that compares this date with
    // local time has to know that it started as an epoch count.
    System_DateTime epoch{};
    System_DateTime_ctor_Int32_Int32_Int32(&epoch, 1970, 1, 1, TV_METHOD(System.DateTime::.ctor(System.Int32, System.Int32, System.Int32)));
    const System_DateTime date =
        System_DateTime_AddSeconds(&epoch, double(self->m_Date), TV_METHOD(System.DateTime::AddSeconds(System.Double)));
    auto* score = GcNew<KorvaEngine_SocialPlatforms_Score>(TV_CLASS(KorvaEngine.SocialPlatforms.Score));
    // Category, player id and formatted value are all strings, so their positions decide their
    // meaning. The formatted text and the numeric value are passed separately; neither is derived
    // from the other here.
    KorvaEngine_SocialPlatforms_Score_ctor_String_Int64_String_DateTime_String_Int32(
        score, self->m_Category, value, self->m_PlayerID, date, self->m_FormattedValue, self->m_Rank,
        TV_METHOD(KorvaEngine.SocialPlatforms.Score::.ctor(System.String, System.Int64, System.String, System.DateTime, System.String,
                                                           System.Int32)));
    return score;
}

// ---- the platform -----------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_cctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_cctor);
    (void)method;
    // Runs as the static constructor and gives the caches and the query list their first values.
    // The local user and the two stored callbacks are left out, so they begin as null;
    // get_localUser relies on that to know when to create the user.
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // The caches start as empty arrays instead of null. A trigger that arrives before anything was
    // filled then hands the game an array of length 0, and GcLength on a cache doesn't raise.
    statics->s_adCache = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.AchievementDescription), 0);
    statics->s_friends = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile), 0);
    statics->s_users = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile), 0);
    // The object type is taken from the static field's own declaration, so the allocation follows
    // the field if its type changes. The class argument still has to be kept in step by hand.
    auto* boards = GcNew<std::remove_pointer_t<decltype(statics->m_GcBoards)>>(
        TV_CLASS(System.Collections.Generic.List<KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard>));
    // The list is constructed through the body shared by lists of references, which is why the
    // pointer is viewed as a list of objects. The method argument carries the real element type.
    System_Collections_Generic_List_Shared_ctor_0(
        reinterpret_cast<System_Collections_Generic_List_System_Object*>(boards),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard>::.ctor()));
    // The field is set after the constructor has run, so the static doesn't refer to a half-built
    // list.
    statics->m_GcBoards = boards;
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ctor);
    (void)method;
    // The instance has no setup of its own: the platform's state lives in statics, so separate
    // platform objects share the same user, caches and callbacks.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Made on first use; populated while authenticated and still the default id.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser);
    (void)method;
    (void)self;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // One user serves the whole platform. Later calls return the same object, so references the
    // game keeps see the updates that PopulateLocalUser makes.
    if (statics->m_LocalUser == nullptr)
    {
        auto* user = GcNew<KorvaEngine_SocialPlatforms_LocalUser>(TV_CLASS(KorvaEngine.SocialPlatforms.LocalUser));
        KorvaEngine_SocialPlatforms_LocalUser_ctor(user, TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::.ctor()));
        // Stored before the step below, because PopulateLocalUser reads the user from this static
        // and raises when it is null.
        statics->m_LocalUser = user;
    }
    // The engine is asked on each access, but the user is refilled only while its id is still "0".
    // The first access after sign-in fills in the id, and later ones skip the work. If the engine
    // itself reports "0" as the id, the refill repeats on each access.
    if (KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(
            TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated())))
    {
        System_String* id =
            KorvaEngine_SocialPlatforms_UserProfile_get_id(reinterpret_cast<KorvaEngine_SocialPlatforms_UserProfile*>(statics->m_LocalUser),
                                                           TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::get_id()));
        if (System_String_op_Equality(id, TV_STR("0"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
            KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser(
                TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::PopulateLocalUser()));
    }
    return reinterpret_cast<System_Object*>(statics->m_LocalUser);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication);
    (void)method;
    // Reading the user through the getter matters: it creates the user on first use and refills it
    // when the engine has signed in meanwhile, so the flag tested next is as fresh as the getter
    // makes it.
    System_Object* user = KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser(
        self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::get_localUser()));
    // The answer comes from the managed user's flag, through the ILocalUser interface, and not
    // from a direct engine query. Once the id has been filled in, that flag changes through
    // PopulateLocalUser, which AuthenticateCallbackWrapper runs again.
    if (korva_api::CallVirtual<bool>(user, TV_METHOD(KorvaEngine.SocialPlatforms.ILocalUser::get_authenticated())))
        return true;
    // Each failed check writes this text, so a caller that polls while signed out logs once per
    // poll.
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("Not authenticated: call Authenticate first.")),
                             TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    return false;
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress);
    (void)method;
    // The guard shared by the requests below: when signed out, the callback gets its failure
    // answer at once, inside this call, and the engine isn't contacted. Callers must be ready for
    // the callback to run before ReportProgress returns.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), false);
        return;
    }
    // The callback travels to the engine as a plain object instead of being kept in a static, so
    // several reports can be under way with their own callbacks. A null callback is passed on too;
    // ProgressCallbackWrapper accepts null. The progress value isn't range checked.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(
        id, progress, reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String, System.Double,
                                                                                                     System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore);
    (void)method;
    // Same guard as ReportProgress: a missing sign-in is answered with false straight away, and a
    // null callback leaves just the log text.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), false);
        return;
    }
    // The score goes down as one 64-bit value here, whereas scores coming back arrive as two
    // halves that ToScore joins.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(
        score, board, reinterpret_cast<System_Object*>(callback),
        TV_METHOD(
            KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64, System.String, System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowAchievementsUI)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowAchievementsUI);
    (void)method;
    // There is no callback to tell, so without a sign-in the only sign of the refusal is the text
    // VerifyAuthentication logs.
    if (KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
        KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI(
            TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowLeaderboardUI_0)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowLeaderboardUI_0);
    (void)method;
    // Guarded like the achievements view. The overload that takes a leaderboard id and a time
    // scope goes to the engine without this check.
    if (KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
        KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI(
            TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()));
}

// The one-bool form goes through the interface with a closure that drops the
// error text.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate_ILocalUser_Action_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate_ILocalUser_Action_Boolean);
    (void)method;
    // The engine's answer carries a flag and an error text, but this callback takes just the flag.
    // The closure object holds the game's callback so that the two-argument delegate has a target
    // to run on.
    auto* closure = GcNew<KorvaEngine_SocialPlatforms_GameCenter_AuthenticateClosure>(
        TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.AuthenticateClosure));
    KorvaEngine_SocialPlatforms_GameCenter_AuthenticateClosure_ctor(
        closure, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.AuthenticateClosure::.ctor()));
    // Set before the delegate is handed out, because Invoke reads this field when the answer
    // arrives, and that could be during the call below.
    closure->callback = callback;
    TarvicClass* actionClass = TV_CLASS(System.Action<System.Boolean, System.String>);
    auto* wrapped = GcNew<System_Action_System_Boolean_System_String>(actionClass);
    // The delegate is bound to the closure as its target and to AuthenticateClosure::Invoke as its
    // method. The method is passed as its method info pointer cast to an integer, not as a raw
    // code address. The constructor body is the one shared with Action<bool, object>, hence the
    // cast of the new delegate.
    System_Action_System_Boolean_Shared_ctor(
        reinterpret_cast<System_Action_System_Boolean_System_Object*>(wrapped), reinterpret_cast<System_Object*>(closure),
        reinterpret_cast<intptr_t>(
            TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.AuthenticateClosure::Invoke(System.Boolean, System.String))),
        TV_METHOD(System.Action<System.Boolean, System.String>::.ctor(System.Object, System.IntPtr)));
    // Dispatch goes through ISocialPlatform, so a type that overrides the two-argument
    // Authenticate gets its own version called. On this class it leads to the method below, which
    // stores the wrapped callback and starts the sign-in.
    korva_api::CallVirtual<void>(reinterpret_cast<System_Object*>(self),
                                 TV_METHOD(KorvaEngine.SocialPlatforms.ISocialPlatform::Authenticate(
                                     KorvaEngine.SocialPlatforms.ILocalUser, System.Action<System.Boolean, System.String>)),
                                 user, wrapped);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate_ILocalUser_Action_Boolean_String)
{
    // The user argument is not used: sign-in concerns the platform's one local user, whichever
    // object was passed.
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate_ILocalUser_Action_Boolean_String);
    (void)method;
    (void)self;
    (void)user;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // The engine call takes no callback, so it waits in this static until
    // AuthenticateCallbackWrapper picks it up. It is stored first so that an answer given during
    // the call still finds it. There is a single slot, so a second Authenticate before the answer
    // replaces the first callback.
    statics->s_AuthenticateCallback = callback;
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_AuthenticateClosure_ctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_AuthenticateClosure_ctor);
    (void)method;
    // Leaves the callback field unset; the code that creates the closure fills it in afterwards.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_AuthenticateClosure_Invoke)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_AuthenticateClosure_Invoke);
    (void)method;
    (void)error;
    // Forwards the success flag and drops the error text, so a game using the one-bool form can't
    // learn from this callback why a sign-in failed.
    korva_api::CallVirtual<void>(self->callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), success);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends);
    (void)method;
    (void)user;
    // The user argument plays no part: the friends that come back are set on the platform's local
    // user by TriggerFriendsCallbackWrapper. Signed out, the callback hears false at once and the
    // cached friends stay as they were.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), false);
        return;
    }
    // The friends don't come back through this call's return value. They pass through the
    // s_friends cache, filled by ClearFriends, SetFriends and SetFriendImage, and the callback
    // itself receives just a success flag.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(
        reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends(System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievementDescriptions)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievementDescriptions);
    (void)method;
    // Signed out, the game gets a new array of length 0 and not null, so callbacks can loop over
    // the result without a test. That looks the same as a signed-in player with no descriptions;
    // the log text tells them apart.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        // The array is of the concrete class while the callback expects an array of the interface.
        // Managed arrays of references are covariant, so this is allowed, but storing a different
        // implementation of the interface into it would raise.
        if (callback != nullptr)
            korva_api::CallVirtual<void>(callback,
                                         TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IAchievementDescription[]>::Invoke(
                                             KorvaEngine.SocialPlatforms.IAchievementDescription[])),
                                         tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.AchievementDescription), 0));
        return;
    }
    // The answer gathers in s_adCache, a static shared by all such requests, so two overlapping
    // requests write to the same cache.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions(
        reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions(System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements);
    (void)method;
    // Same pattern with an empty Achievement array as the signed-out answer. There is no static
    // cache on this path: AchievementCallbackWrapper converts the whole result in one go.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(
                callback,
                TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IAchievement[]>::Invoke(KorvaEngine.SocialPlatforms.IAchievement[])),
                tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.Achievement), 0));
        return;
    }
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(
        reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements(System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_String_Action_IScoreArray)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_String_Action_IScoreArray);
    (void)method;
    // This overload takes a category and returns plain scores, without a Leaderboard object or a
    // query. The signed-out answer is an empty Score array.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(
                callback, TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IScore[]>::Invoke(KorvaEngine.SocialPlatforms.IScore[])),
                tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.Score), 0));
        return;
    }
    // The category string goes to the engine unchecked, and the scores come back through
    // ScoreLoaderCallbackWrapper's kind of conversion, not through GcLeaderboard::SetScores.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(
        category, reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String, System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_Boolean);
    (void)method;
    // This overload reports success as a flag, since the scores end up in the board object itself.
    // A refused request adds nothing to the query list.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), false);
        return;
    }
    // The parameter is typed as the interface, but everything below reads the concrete Leaderboard
    // class directly, so a game's own ILeaderboard implementation can't be used here.
    auto* generic = reinterpret_cast<KorvaEngine_SocialPlatforms_Leaderboard*>(
        korva_api::CastTo(board, TV_CLASS(KorvaEngine.SocialPlatforms.Leaderboard)));
    auto* query =
        GcNew<KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard));
    // The query wraps the game's board by reference. That link lets SetScores, SetLocalScore,
    // SetMaxRange and SetTitle write the engine's answers straight into the object the game holds.
    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_ctor(
        query, generic, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::.ctor(KorvaEngine.SocialPlatforms.Leaderboard)));
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // Added to the list before the load starts, so GetLoading can find the query from the moment
    // the request is out. The list's reference also keeps the query alive, and with it the board.
    // Loading the same board again adds another query for it.
    System_Collections_Generic_List_Shared_Add(
        reinterpret_cast<System_Collections_Generic_List_System_Object*>(statics->m_GcBoards), reinterpret_cast<System_Object*>(query),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard>::Add(
            KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard)));
    TarvicArray* filter =
        KorvaEngine_SocialPlatforms_Leaderboard_GetUserFilter(generic, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::GetUserFilter()));
    // An empty filter is turned into null, so the engine sees one form for "no filter" whether the
    // board had no array or one of length 0. A filter with at least one user id goes through
    // unchanged.
    if (filter != nullptr && tarvic::vm::Array::GetLength(filter) == 0)
        filter = nullptr;
    // The range is a small struct returned by value, so from and count in the call below belong to
    // the same reading of the board.
    const KorvaEngine_SocialPlatforms_Range range =
        KorvaEngine_SocialPlatforms_Leaderboard_get_range(generic, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_range()));
    // The board's settings are read now and passed as values. Changing the board's range, scopes
    // or filter setting after this call doesn't alter the request already made.
    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(
        query, KorvaEngine_SocialPlatforms_Leaderboard_get_id(generic, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_id())),
        range.from, range.count, filter,
        KorvaEngine_SocialPlatforms_Leaderboard_get_userScope(generic, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_userScope())),
        KorvaEngine_SocialPlatforms_Leaderboard_get_timeScope(generic, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_timeScope())),
        reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(
            System.String, System.Int32, System.Int32, System.String[], System.Int32, System.Int32, System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetLoading)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetLoading);
    (void)method;
    // Signed out, the answer is a plain false, plus the text logged by the check, so false can
    // mean either not loading or not signed in.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
        return false;
    // The board is compared as a concrete Leaderboard object, the same cast as in LoadScores, so
    // that Contains can compare it with the reference each query holds.
    auto* generic = reinterpret_cast<KorvaEngine_SocialPlatforms_Leaderboard*>(
        korva_api::CastTo(board, TV_CLASS(KorvaEngine.SocialPlatforms.Leaderboard)));
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    auto* boards = reinterpret_cast<System_Collections_Generic_List_System_Object*>(statics->m_GcBoards);
    // The count is read once before the loop. The body just looks at queries and adds none, so the
    // bound stays valid.
    const int32_t count = System_Collections_Generic_List_Shared_get_Count(
        boards, TV_METHOD(System.Collections.Generic.List<KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard>::get_Count()));
    const TarvicMethodInfo* item =
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard>::get_Item(System.Int32));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* query = reinterpret_cast<KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard*>(
            System_Collections_Generic_List_Shared_get_Item(boards, i, item));
        // The match is by object identity, and the search stops at the first query made for this
        // board. With queries for boards A, B and A again, asking about A returns the state of the
        // first entry.
        if (KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Contains(
                query, generic,
                TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Contains(KorvaEngine.SocialPlatforms.Leaderboard))))
            return KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(
                query, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()));
    }
    // Reached when no query holds the board, for example a board from CreateLeaderboard that
    // hasn't been passed to LoadScores.
    return false;
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadUsers)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadUsers);
    (void)method;
    // Signed out, the game receives an empty profile array instead of null, in the same call.
    if (!KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::VerifyAuthentication())))
    {
        if (callback != nullptr)
            korva_api::CallVirtual<void>(
                callback,
                TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IUserProfile[]>::Invoke(KorvaEngine.SocialPlatforms.IUserProfile[])),
                tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile), 0));
        return;
    }
    // The profiles gather in s_users, separate from s_friends, so loading users doesn't disturb
    // the friend list that the local user holds.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(
        userIds, reinterpret_cast<System_Object*>(callback),
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[], System.Object)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateLeaderboard)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateLeaderboard);
    (void)method;
    (void)self;
    // Hands out a plain board with default settings. It isn't added to the query list; that
    // happens when the board is passed to LoadScores. No sign-in is needed to create it.
    auto* board = GcNew<KorvaEngine_SocialPlatforms_Leaderboard>(TV_CLASS(KorvaEngine.SocialPlatforms.Leaderboard));
    KorvaEngine_SocialPlatforms_Leaderboard_ctor(board, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::.ctor()));
    return reinterpret_cast<System_Object*>(board);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateAchievement)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateAchievement);
    (void)method;
    (void)self;
    // Uses the parameterless constructor, so the achievement carries no engine data. Achievements
    // loaded from the engine are built by ToAchievement instead.
    auto* achievement = GcNew<KorvaEngine_SocialPlatforms_Achievement>(TV_CLASS(KorvaEngine.SocialPlatforms.Achievement));
    KorvaEngine_SocialPlatforms_Achievement_ctor_0(achievement, TV_METHOD(KorvaEngine.SocialPlatforms.Achievement::.ctor()));
    return reinterpret_cast<System_Object*>(achievement);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ResetAllAchievements)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ResetAllAchievements);
    (void)method;
    // The engine call takes no arguments, so the callback waits in a static for
    // TriggerResetAchievementCallback, and is stored before the call for an answer given at once.
    // No sign-in check is made on this path, so the callback isn't answered with false from here.
    // Passing null clears a callback left from an earlier reset.
    tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))
        ->s_ResetAchievements = callback;
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements(
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowDefaultAchievementCompletionBanner)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowDefaultAchievementCompletionBanner);
    (void)method;
    // A direct pass to the engine: the setting isn't kept on the managed side, so there is nothing
    // here to read it back from.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(
        value, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner(System.Boolean)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowLeaderboardUI_String_Int32)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowLeaderboardUI_String_Int32);
    (void)method;
    // Goes straight to the engine, with neither a sign-in check nor a test of the id. The time
    // scope is passed as its integer value.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(
        leaderboardID, timeScope,
        TV_METHOD(
            KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(System.String, System.Int32)));
}

// ---- entry points the engine calls -------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AuthenticateCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AuthenticateCallbackWrapper);
    (void)method;
    // The user is refreshed before the callback runs, so game code that reads the local user
    // inside the callback sees the new flag, name and id. It also runs when no callback is
    // waiting. The user has to exist by now: PopulateLocalUser raises if get_localUser hasn't
    // created it.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser(
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::PopulateLocalUser()));
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    auto* pending = statics->s_AuthenticateCallback;
    if (pending == nullptr)
        return;
    // Success means exactly 1; other integers reach the game as false. The error text is passed
    // along in both cases, and the one-bool form of Authenticate drops it in its closure.
    korva_api::CallVirtual<void>(pending, TV_METHOD(System.Action<System.Boolean, System.String>::Invoke(System.Boolean, System.String)),
                                 result == 1, error);
    statics->s_AuthenticateCallback = nullptr;
}

// Authenticated, name, id, underage and image, in that order.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser);
    (void)method;
    auto* user = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))
                     ->m_LocalUser;
    // This method fills the user but doesn't create it; get_localUser does. Without one, it raises
    // before asking the engine for anything.
    if (user == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // LocalUser extends UserProfile, so the same object is viewed as its base for name, id and
    // image, while the authenticated and underage flags use the derived type.
    auto* profile = reinterpret_cast<KorvaEngine_SocialPlatforms_UserProfile*>(user);
    // The flag is copied as the engine reports it, so this method can turn it off as well as on.
    // The remaining fields are then read whatever the flag was.
    KorvaEngine_SocialPlatforms_LocalUser_SetAuthenticated(
        user,
        KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(
            TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated())),
        TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::SetAuthenticated(System.Boolean)));
    KorvaEngine_SocialPlatforms_UserProfile_SetUserName(
        profile,
        KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(
            TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName())),
        TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::SetUserName(System.String)));
    // A new id other than "0" is what stops get_localUser from refilling the user on each access,
    // so this assignment also ends that refresh.
    KorvaEngine_SocialPlatforms_UserProfile_SetUserID(profile,
                                                      KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID(TV_METHOD(
                                                          KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID())),
                                                      TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::SetUserID(System.String)));
    KorvaEngine_SocialPlatforms_LocalUser_SetUnderage(user,
                                                      KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage(TV_METHOD(
                                                          KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage())),
                                                      TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::SetUnderage(System.Boolean)));
    KorvaEngine_SocialPlatforms_UserProfile_SetImage(profile,
                                                     KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage(TV_METHOD(
                                                         KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage())),
                                                     TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::SetImage(KorvaEngine.Texture2D)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearAchievementDescriptions)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearAchievementDescriptions);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // The first step of a fill: the cache gets the announced size, and SetAchievementDescription
    // then stores records by number. Reusing an array of equal length means earlier descriptions
    // stay visible in slots that aren't written again. A negative size raises.
    statics->s_adCache = GcSized(statics->s_adCache, size, TV_CLASS(KorvaEngine.SocialPlatforms.AchievementDescription));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescription)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescription);
    (void)method;
    TarvicArray* cache =
        tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))->s_adCache;
    // A bad number raises here, whereas the image setter below logs and returns. The sign test
    // short-circuits, so -1 raises index out of range even if the cache is null; from 0 up, a null
    // cache raises a null reference.
    if (number < 0 || uint32_t(number) >= GcLength(cache))
        GcRaiseIndexOutOfRange();
    // The data parameter is this call's own argument, so its address is good for the conversion,
    // which reads the fields into a new managed object before the call ends.
    GcElement(cache, uint32_t(number)) =
        reinterpret_cast<System_Object*>(KorvaEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData_ToAchievementDescription(
            &data, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcAchievementDescriptionData::ToAchievementDescription())));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescriptionImage)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescriptionImage);
    (void)method;
    TarvicArray* cache =
        tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))->s_adCache;
    // A number outside the cache costs just this image: it is logged and the rest of the fill goes
    // on. With 10 descriptions, 9 is the last number accepted.
    if (number < 0 || uint32_t(number) >= GcLength(cache))
    {
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("The achievement description index is outside the descriptions.")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
        return;
    }
    // The image goes onto the object already in the slot, so the description has to be stored
    // first. In a newly sized cache, a slot that hasn't been set holds null.
    KorvaEngine_SocialPlatforms_AchievementDescription_SetImage(
        reinterpret_cast<KorvaEngine_SocialPlatforms_AchievementDescription*>(GcElement(cache, uint32_t(number))), texture,
        TV_METHOD(KorvaEngine.SocialPlatforms.AchievementDescription::SetImage(KorvaEngine.Texture2D)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerAchievementDescriptionCallback)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerAchievementDescriptionCallback);
    (void)method;
    TarvicArray* cache =
        tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))->s_adCache;
    // Either one missing ends the call quietly. The cache normally isn't null, since the static
    // constructor and ClearAchievementDescriptions both leave an array there.
    if (callback == nullptr || cache == nullptr)
        return;
    // The text is a note and doesn't stop the call: the callback still runs with the empty array,
    // so a waiting game gets its answer.
    if (tarvic::vm::Array::GetLength(cache) == 0)
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("No achievement descriptions were returned.")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    // The game receives the cache array itself, not a copy. A later fill of the same size writes
    // into that array, so a game that keeps it will see its contents change.
    korva_api::CallVirtual<void>(callback,
                                 TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IAchievementDescription[]>::Invoke(
                                     KorvaEngine.SocialPlatforms.IAchievementDescription[])),
                                 cache);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // Sizes the friend cache before SetFriends fills it. When the size is unchanged, the array is
    // the same one the local user was given earlier, so the new friends show up there slot by
    // slot, before the trigger.
    statics->s_friends = GcSized(statics->s_friends, size, TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriends)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriends);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // The static field's address is passed, not the array, to match the by-reference parameter of
    // AddToArray. A number outside the size set by ClearFriends is logged and dropped, not raised.
    KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray(
        &data, &statics->s_friends, number,
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcUserProfileData::AddToArray(KorvaEngine.SocialPlatforms.UserProfile[]&,
                                                                                       System.Int32)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriendImage)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriendImage);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // Images come separately from the profile data, so this changes the profile that SetFriends
    // already stored under the same number. A later SetFriends for that number replaces the
    // profile and the image with it.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage(
        &statics->s_friends, texture, number,
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SafeSetUserImage(KorvaEngine.SocialPlatforms.UserProfile[]&,
                                                                                              KorvaEngine.Texture2D, System.Int32)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerFriendsCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerFriendsCallbackWrapper);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // The friends are given to the local user before the callback runs, so the game can read them
    // from the user inside it. This happens whatever the result says and also without a callback.
    if (statics->s_friends != nullptr)
    {
        // The user has to have been created through get_localUser. LoadFriends assures that, since
        // its sign-in check reads the user first.
        if (statics->m_LocalUser == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        KorvaEngine_SocialPlatforms_LocalUser_SetFriends(
            statics->m_LocalUser, statics->s_friends,
            TV_METHOD(KorvaEngine.SocialPlatforms.LocalUser::SetFriends(KorvaEngine.SocialPlatforms.IUserProfile[])));
    }
    // Just the flag is passed, with exactly 1 as success; the friends themselves are found on the
    // local user.
    if (callback != nullptr)
        korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), result == 1);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearUsers)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearUsers);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // Sizes the array for the LoadUsers answers, with the same reuse rule as the friend cache.
    // Profiles from an earlier request stay in slots that aren't set again.
    statics->s_users = GcSized(statics->s_users, size, TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUser)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUser);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // The same conversion and range rule as for friends, aimed at the users array. Profiles are
    // new objects, so a person who is both a friend and a loaded user is represented by two.
    KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray(
        &data, &statics->s_users, number,
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcUserProfileData::AddToArray(KorvaEngine.SocialPlatforms.UserProfile[]&,
                                                                                       System.Int32)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUserImage)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUserImage);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    // Follows SetUser for the same number, since it changes the image of the profile stored there.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage(
        &statics->s_users, texture, number,
        TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SafeSetUserImage(KorvaEngine.SocialPlatforms.UserProfile[]&,
                                                                                              KorvaEngine.Texture2D, System.Int32)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerUsersCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerUsersCallbackWrapper);
    (void)method;
    // Nothing is changed when there is no callback, and the cached users stay in place.
    if (callback == nullptr)
        return;
    // Hands over the s_users array itself. A later load of the same number of users refills that
    // array, so a game that needs the profiles for longer should take its own copy of the
    // references.
    korva_api::CallVirtual<void>(
        callback, TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IUserProfile[]>::Invoke(KorvaEngine.SocialPlatforms.IUserProfile[])),
        tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))->s_users);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage);
    (void)method;
    TarvicArray* target = *array;
    // The sign is tested before the length, so -1 is logged even when the array is null, while a
    // number from 0 up with a null array raises inside GcLength.
    if (number < 0 || uint32_t(number) >= GcLength(target))
    {
        // The message is split over two log calls, so other output could come between its halves.
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("The image could not be stored for a user:")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("the user index is outside the user array.")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
        return;
    }
    // Changes the profile in place, so holders of the same profile object see the new image. The
    // slot has to have been filled by AddToArray first, because slots in a new array are null.
    KorvaEngine_SocialPlatforms_UserProfile_SetImage(
        reinterpret_cast<KorvaEngine_SocialPlatforms_UserProfile*>(GcElement(target, uint32_t(number))), texture,
        TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::SetImage(KorvaEngine.Texture2D)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AchievementCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AchievementCallbackWrapper);
    (void)method;
    // Tested before the result is touched, so without a callback nothing is converted and a null
    // result doesn't raise.
    if (callback == nullptr)
        return;
    const uint32_t count = GcLength(result);
    // An empty result is logged but still delivered, as an array of length 0.
    if (count == 0)
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(TV_STR("No achievements were returned.")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    // A new array is made for each answer, unlike the description cache, so the game can keep it
    // without later loads changing it.
    TarvicArray* achievements = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.Achievement), int32_t(count));
    const TarvicMethodInfo* convert = TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcAchievementData::ToAchievement());
    // The engine's records lie inline as structs, so each is converted through a pointer into the
    // result array, and the new objects keep their order. The method info is looked up once,
    // outside the loop.
    for (uint32_t i = 0; i < count; ++i)
        GcElement(achievements, i) =
            reinterpret_cast<System_Object*>(KorvaEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement(
                &GcValueElement<KorvaEngine_SocialPlatforms_GameCenter_GcAchievementData>(result, i), convert));
    korva_api::CallVirtual<void>(
        callback, TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IAchievement[]>::Invoke(KorvaEngine.SocialPlatforms.IAchievement[])),
        achievements);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ProgressCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ProgressCallbackWrapper);
    (void)method;
    // The callback arrives with the call instead of from a static, and the flag is already a
    // boolean, so no comparison with 1 is needed.
    if (callback != nullptr)
        korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), success);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreCallbackWrapper);
    (void)method;
    // The same forwarding for score reports; a report made without a callback ends here without
    // effect.
    if (callback != nullptr)
        korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), success);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreLoaderCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreLoaderCallbackWrapper);
    (void)method;
    // Leaving early also skips the conversion, which would otherwise create one object per score
    // for nobody.
    if (callback == nullptr)
        return;
    const uint32_t count = GcLength(result);
    // The array is sized from the result before the loop, so three records give indexes 0 to 2 in
    // both arrays. An empty result gives an empty array and, unlike for achievements, no log text.
    TarvicArray* scores = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.Score), int32_t(count));
    const TarvicMethodInfo* convert = TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcScoreData::ToScore());
    for (uint32_t i = 0; i < count; ++i)
        GcElement(scores, i) = reinterpret_cast<System_Object*>(KorvaEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(
            &GcValueElement<KorvaEngine_SocialPlatforms_GameCenter_GcScoreData>(result, i), convert));
    korva_api::CallVirtual<void>(
        callback, TV_METHOD(System.Action<KorvaEngine.SocialPlatforms.IScore[]>::Invoke(KorvaEngine.SocialPlatforms.IScore[])), scores);
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LeaderboardCallbackWrapper)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LeaderboardCallbackWrapper);
    (void)method;
    // Reports just success or failure for a board load. The scores travel separately, through the
    // query's SetScores into the game's board.
    if (callback != nullptr)
        korva_api::CallVirtual<void>(callback, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), success);
}

// The reset callback stays for later resets.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerResetAchievementCallback)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerResetAchievementCallback);
    (void)method;
    // Read from the static because the engine's call brings just the result. Since the slot isn't
    // cleared, each later answer reaches the same callback until ResetAllAchievements stores
    // another, or null.
    auto* pending = tarvic::codegen::StaticFieldsOf<GcPlatformStatics>(TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform))
                        ->s_ResetAchievements;
    if (pending != nullptr)
        korva_api::CallVirtual<void>(pending, TV_METHOD(System.Action<System.Boolean>::Invoke(System.Boolean)), result);
}

// ---- GcLeaderboard ----------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_ctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Keeps a reference to the game's board, not a copy, so what the setters below write is seen
    // by the game. A null board is accepted: the setters then do nothing.
    self->m_GenericLeaderboard = board;
}

// Dispose, then the base finalizer, also when Dispose raised.
TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Finalize);
    (void)method;
    // Stands in for a managed finally block: the base finalizer runs once on either path, here
    // after a normal Dispose or in the handler after a managed exception.
    try
    {
        KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(
            self, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        // Rethrows the same exception after the base finalizer has run, so the failure in Dispose
        // still reaches the caller. It also keeps the finalizer call after the handler from
        // running a second time.
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Contains)
{
    (void)method;
    // Compares references, so two boards with the same id are still different boards. GetLoading
    // depends on this to tell which query belongs to the object the game asks about.
    return self->m_GenericLeaderboard == board;
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetScores)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetScores);
    (void)method;
    // Without a board there is nowhere to put the scores, so the data isn't read at all. With a
    // board, a null array raises in the next step.
    if (self->m_GenericLeaderboard == nullptr)
        return;
    // Each answer is built as a complete new array before the board is touched, so if a conversion
    // raises, the board keeps its earlier scores.
    const uint32_t count = GcLength(scoreDatas);
    TarvicArray* scores = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.Score), int32_t(count));
    const TarvicMethodInfo* convert = TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcScoreData::ToScore());
    for (uint32_t i = 0; i < count; ++i)
        GcElement(scores, i) = reinterpret_cast<System_Object*>(KorvaEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(
            &GcValueElement<KorvaEngine_SocialPlatforms_GameCenter_GcScoreData>(scoreDatas, i), convert));
    // Gives the whole converted array to the board in one call. The array's class is Score, passed
    // where the board expects an array of the IScore interface.
    KorvaEngine_SocialPlatforms_Leaderboard_SetScores(
        self->m_GenericLeaderboard, scores,
        TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::SetScores(KorvaEngine.SocialPlatforms.IScore[])));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetLocalScore)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetLocalScore);
    (void)method;
    // Same rule as for the score list: no board, no conversion.
    if (self->m_GenericLeaderboard == nullptr)
        return;
    // The local player's score is kept apart from the list, so it is converted on its own from
    // this call's data argument, using the same joining of halves and the same epoch date as the
    // others.
    KorvaEngine_SocialPlatforms_Leaderboard_SetLocalUserScore(
        self->m_GenericLeaderboard,
        reinterpret_cast<System_Object*>(KorvaEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(
            &scoreData, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GcScoreData::ToScore()))),
        TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::SetLocalUserScore(KorvaEngine.SocialPlatforms.IScore)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetMaxRange)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetMaxRange);
    (void)method;
    // The value stays unsigned all the way to the board, as SetMaxRange takes a UInt32, so large
    // counts don't turn negative here.
    if (self->m_GenericLeaderboard != nullptr)
        KorvaEngine_SocialPlatforms_Leaderboard_SetMaxRange(self->m_GenericLeaderboard, maxRange,
                                                            TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::SetMaxRange(System.UInt32)));
}

TV_BODY(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetTitle)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetTitle);
    (void)method;
    // The title is written into the game's own board object, so it becomes readable there once the
    // engine has supplied it.
    if (self->m_GenericLeaderboard != nullptr)
        KorvaEngine_SocialPlatforms_Leaderboard_SetTitle(self->m_GenericLeaderboard, title,
                                                         TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::SetTitle(System.String)));
}
