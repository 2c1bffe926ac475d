// The social facade, its records and their text forms, and the preferences'
// managed members.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Only allocates: no constructor runs here, so callers follow with the matching ctor call before
// the object is stored, raised or returned. The cast checks nothing, so T and klass must name the
// same type.
template <typename T> T* SocialNew(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

// Writes straight to the slot's address with a pointer-sized stride, so the array must hold
// references and index must be below its length. On a 64-bit target index 2 lands 16 bytes after
// the first element.
void SocialStore(TarvicArray* array, uint32_t index, System_String* value)
{
    *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), index)) = value;
}

// The text of a null string is empty, as concatenation gives it.
System_String* SocialText(System_String* text, System_String* empty)
{
    return text != nullptr ? text : empty;
}
} // namespace

// ---- preferences ----------------------------------------------------------------

TV_BODY(KorvaEngine_PlayerPrefs_SetInt)
{
    // Bodies that look up a class, method or string literal through the TV_ macros begin with this
    // line, ahead of the first lookup. The plain field accessors further down have no such lookup
    // and leave it out.
    TV_METHOD_INIT(KorvaEngine_PlayerPrefs_SetInt);
    (void)method;
    // TrySetInt reports a failed write as false. Only that case falls through to the exception, so
    // SetInt has no return value for callers to check.
    if (KorvaEngine_PlayerPrefs_TrySetInt(key, value, TV_METHOD(KorvaEngine.PlayerPrefs::TrySetInt(System.String, System.Int32))))
        return;
    auto* exception = SocialNew<KorvaEngine_PreferencesWriteException>(TV_CLASS(KorvaEngine.PreferencesWriteException));
    // The constructor has to run before Raise, since it is what puts the message into the
    // exception.
    KorvaEngine_PreferencesWriteException_ctor(exception, TV_STR("Could not store the preference."),
                                               TV_METHOD(KorvaEngine.PreferencesWriteException::.ctor(System.String)));
    // Raising ends the method: control goes to the caller's handler and does not come back here.
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

TV_BODY(KorvaEngine_PlayerPrefs_GetInt_String)
{
    TV_METHOD_INIT(KorvaEngine_PlayerPrefs_GetInt_String);
    (void)method;
    // Passes 0 as the second argument, so this overload gives the same result as GetInt(key, 0).
    return KorvaEngine_PlayerPrefs_GetInt_String_Int32(key, 0, TV_METHOD(KorvaEngine.PlayerPrefs::GetInt(System.String, System.Int32)));
}

TV_BODY(KorvaEngine_PreferencesWriteException_ctor)
{
    TV_METHOD_INIT(KorvaEngine_PreferencesWriteException_ctor);
    (void)method;
    // The exception type sets no state of its own; the message is handed to the System.Exception
    // constructor, with self viewed as its base type.
    System_Exception_ctor_String(reinterpret_cast<System_Exception*>(self), message, TV_METHOD(System.Exception::.ctor(System.String)));
}

// ---- Texture2D ------------------------------------------------------------------

// A data-only texture until the texture module is built: width, height, format.
TV_BODY(KorvaEngine_Texture2D_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Texture2D_ctor);
    (void)method;
    // The base object is constructed first, because Internal_Create receives self and works on an
    // object whose base part is already set up.
    KorvaEngine_Object_ctor(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::.ctor()));
    // Only width and height come from the caller. The format value 4, the two flags and the zero
    // pointer are fixed, so a texture with other settings cannot be made through this constructor.
    KorvaEngine_Texture2D_Internal_Create(
        self, width, height, 4, true, false, 0,
        TV_METHOD(KorvaEngine.Texture2D::Internal_Create(KorvaEngine.Texture2D, System.Int32, System.Int32, KorvaEngine.TextureFormat,
                                                         System.Boolean, System.Boolean, System.IntPtr)));
}

// ---- Range ------------------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_Range_ctor)
{
    (void)method;
    // Range is a value type: self points at storage the caller owns, such as the local in the
    // Leaderboard constructor, and no base constructor is chained. Both numbers are stored as
    // given, without a range check. The second is a count, not an end position.
    self->from = fromValue;
    self->count = valueCount;
}

// ---- UserProfile ----------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_UserProfile_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Placeholder identity. Name and ID are set to literals, so neither is null until a setter
    // replaces it. A profile built here prints as "0 - Nobody - False - 3".
    self->m_UserName = TV_STR("Nobody");
    self->m_ID = TV_STR("0");
    self->m_IsFriend = false;
    self->m_State = 3;
    // Each profile made this way allocates its own 32 by 32 texture, and so does each LocalUser,
    // whose constructor chains to this one. The texture is constructed before m_Image is set, so
    // the profile never refers to a half-built one.
    auto* image = SocialNew<KorvaEngine_Texture2D>(TV_CLASS(KorvaEngine.Texture2D));
    KorvaEngine_Texture2D_ctor(image, 32, 32, TV_METHOD(KorvaEngine.Texture2D::.ctor(System.Int32, System.Int32)));
    self->m_Image = image;
}

// Keeps the arguments as they come. Unlike the parameterless constructor it makes no texture, so a
// null image stays null. A null name or ID is accepted too, and ToString copes with both.
TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_ctor_String_String_Boolean_Int32_Texture2D)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_UserProfile_ctor_String_String_Boolean_Int32_Texture2D);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_UserName = name;
    self->m_ID = id;
    self->m_IsFriend = isFriend;
    self->m_State = state;
    self->m_Image = image;
}

// "<id> - <userName> - <isFriend> - <state>"
TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_ToString)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_UserProfile_ToString);
    (void)method;
    System_String* empty = TV_STR("");
    // Four fields and the three separators between them make seven slots. Another field would need
    // two more slots, the larger size here and new indices below.
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 7);
    // The number and boolean conversions take the address of the value, so the fields are copied
    // to locals first.
    bool isFriend = self->m_IsFriend;
    int32_t state = self->m_State;
    SocialStore(parts, 0, SocialText(self->m_ID, empty));
    SocialStore(parts, 1, TV_STR(" - "));
    SocialStore(parts, 2, SocialText(self->m_UserName, empty));
    SocialStore(parts, 3, TV_STR(" - "));
    SocialStore(parts, 4, System_Boolean_ToString(&isFriend, TV_METHOD(System.Boolean::ToString())));
    SocialStore(parts, 5, TV_STR(" - "));
    SocialStore(parts, 6, System_Int32_ToString_0(&state, TV_METHOD(System.Int32::ToString())));
    // Concat joins the slots in index order, so the indices above alone decide the order of the
    // text.
    return System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[])));
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_SetUserName)
{
    (void)method;
    self->m_UserName = name;
}

// Replaces the reference without a check. Only the ID changes; name, image and state keep
// describing whatever they did before, so a caller switching to another user must set each part.
TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_SetUserID)
{
    (void)method;
    self->m_ID = id;
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_SetImage)
{
    (void)method;
    self->m_Image = image;
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_get_userName)
{
    (void)method;
    return self->m_UserName;
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_get_id)
{
    (void)method;
    return self->m_ID;
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_get_isFriend)
{
    (void)method;
    return self->m_IsFriend;
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_get_state)
{
    (void)method;
    return self->m_State;
}

TV_BODY(KorvaEngine_SocialPlatforms_UserProfile_get_image)
{
    (void)method;
    return self->m_Image;
}

// ---- LocalUser ------------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_ctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_LocalUser_ctor);
    (void)method;
    // Runs the whole UserProfile constructor, so a local user starts out as "Nobody" with ID "0"
    // and a texture of its own. The cast relies on the profile's fields lying at the start of
    // LocalUser.
    KorvaEngine_SocialPlatforms_UserProfile_ctor_0(reinterpret_cast<KorvaEngine_SocialPlatforms_UserProfile*>(self),
                                                   TV_METHOD(KorvaEngine.SocialPlatforms.UserProfile::.ctor()));
    // An empty array rather than null, so code reading the friends before SetFriends has run finds
    // a length of 0.
    self->m_Friends = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.UserProfile), 0);
    // Both flags start out false. Authenticate below does not write them itself; SetAuthenticated
    // and SetUnderage do.
    self->m_Authenticated = false;
    self->m_Underage = false;
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_Authenticate)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_LocalUser_Authenticate);
    (void)method;
    // Fetched on each call rather than kept in the user. If no platform exists yet, this lookup
    // creates it.
    System_Object* platform =
        KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance(TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::get_Instance()));
    // The descriptor names an interface method, and the platform's runtime type decides which body
    // runs. The user passes itself as the ILocalUser argument, and the callback is handed on
    // without being invoked here. The call returns nothing, so a return from Authenticate does not
    // mean that the user is signed in.
    korva_api::CallVirtual<void>(platform,
                                 TV_METHOD(KorvaEngine.SocialPlatforms.ISocialPlatform::Authenticate(KorvaEngine.SocialPlatforms.ILocalUser,
                                                                                                     System.Action<System.Boolean>)),
                                 reinterpret_cast<System_Object*>(self), callback);
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_SetFriends)
{
    (void)method;
    // Keeps the caller's array itself, not a copy, and get_friends hands out the same one. A later
    // change to an element shows on both sides, and a null argument replaces the empty array.
    self->m_Friends = friends;
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_SetAuthenticated)
{
    (void)method;
    self->m_Authenticated = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_SetUnderage)
{
    (void)method;
    self->m_Underage = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_get_friends)
{
    (void)method;
    return self->m_Friends;
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_get_authenticated)
{
    (void)method;
    return korva_api::StoredBool(self->m_Authenticated);
}

TV_BODY(KorvaEngine_SocialPlatforms_LocalUser_get_underage)
{
    (void)method;
    return self->m_Underage;
}

// ---- Achievement ----------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_ctor_String_Double_Boolean_Boolean_DateTime)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Achievement_ctor_String_Double_Boolean_Boolean_DateTime);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_ID = id;
    self->m_PercentCompleted = percentCompleted;
    // Completion is stored apart from the percentage and not derived from it, so 100.0 with
    // completed false is a possible state.
    self->m_Completed = completed;
    self->m_Hidden = hidden;
    self->m_LastReportedDate = lastReportedDate;
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_ctor_String_Double)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Achievement_ctor_String_Double);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_ID = id;
    self->m_PercentCompleted = percent;
    // The percentage has no bearing on this flag: an achievement built with 100.0 still reports
    // completed as false.
    self->m_Completed = false;
    self->m_Hidden = false;
    // DateTime has no null, so the smallest value, 1 January of year 1, stands in until there is a
    // real date. ToString prints it like any other date.
    self->m_LastReportedDate = System_DateTime_get_MinValue(TV_METHOD(System.DateTime::get_MinValue()));
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Achievement_ctor_0);
    (void)method;
    // Chains to the two-argument constructor, which also makes the System.Object constructor call;
    // it must not be repeated here.
    KorvaEngine_SocialPlatforms_Achievement_ctor_String_Double(
        self, TV_STR("unnamed"), 0.0, TV_METHOD(KorvaEngine.SocialPlatforms.Achievement::.ctor(System.String, System.Double)));
}

// "<id> - <percent> - <completed> - <hidden> - <date>"
TV_BODY(KorvaEngine_SocialPlatforms_Achievement_ToString)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Achievement_ToString);
    (void)method;
    // Five fields and four separators make nine slots: fields take the even indices, separators
    // the odd ones.
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 9);
    // Locals again, because the conversions below read each value through a pointer.
    double percent = self->m_PercentCompleted;
    bool completed = self->m_Completed;
    bool hidden = self->m_Hidden;
    System_DateTime date = self->m_LastReportedDate;
    SocialStore(parts, 0, SocialText(self->m_ID, TV_STR("")));
    SocialStore(parts, 1, TV_STR(" - "));
    // The parameterless Double conversion follows the current culture, so 12.5 may come out as
    // "12,5". The date at the end depends on the culture as well, so the text suits display and
    // logs but not parsing.
    SocialStore(parts, 2, System_Double_ToString_0(&percent, TV_METHOD(System.Double::ToString())));
    SocialStore(parts, 3, TV_STR(" - "));
    SocialStore(parts, 4, System_Boolean_ToString(&completed, TV_METHOD(System.Boolean::ToString())));
    SocialStore(parts, 5, TV_STR(" - "));
    SocialStore(parts, 6, System_Boolean_ToString(&hidden, TV_METHOD(System.Boolean::ToString())));
    SocialStore(parts, 7, TV_STR(" - "));
    SocialStore(parts, 8, System_DateTime_ToString(&date, TV_METHOD(System.DateTime::ToString())));
    return System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[])));
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_get_id)
{
    (void)method;
    return self->m_ID;
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_set_id)
{
    (void)method;
    self->m_ID = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_get_percentCompleted)
{
    (void)method;
    return self->m_PercentCompleted;
}

// Changes the percentage alone. m_Completed and m_LastReportedDate keep their values, so setting
// 100.0 does not make get_completed return true.
TV_BODY(KorvaEngine_SocialPlatforms_Achievement_set_percentCompleted)
{
    (void)method;
    self->m_PercentCompleted = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_get_completed)
{
    (void)method;
    return self->m_Completed;
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_get_hidden)
{
    (void)method;
    return self->m_Hidden;
}

TV_BODY(KorvaEngine_SocialPlatforms_Achievement_get_lastReportedDate)
{
    (void)method;
    return self->m_LastReportedDate;
}

// ---- AchievementDescription -----------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_ctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_AchievementDescription_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_ID = id;
    self->m_Title = title;
    self->m_Image = image;
    // Both descriptions are always kept side by side. Nothing in this class picks one by progress,
    // so the code showing them has to choose.
    self->m_AchievedDescription = achievedDescription;
    self->m_UnachievedDescription = unachievedDescription;
    self->m_Hidden = hidden;
    self->m_Points = points;
}

// "<id> - <title> - <achieved> - <unachieved> - <points> - <hidden>"
TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_ToString)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_AchievementDescription_ToString);
    (void)method;
    System_String* empty = TV_STR("");
    // Six fields and five separators make eleven slots. The image has no part in the text.
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 11);
    int32_t points = self->m_Points;
    bool hidden = self->m_Hidden;
    SocialStore(parts, 0, SocialText(self->m_ID, empty));
    SocialStore(parts, 1, TV_STR(" - "));
    SocialStore(parts, 2, SocialText(self->m_Title, empty));
    SocialStore(parts, 3, TV_STR(" - "));
    SocialStore(parts, 4, SocialText(self->m_AchievedDescription, empty));
    SocialStore(parts, 5, TV_STR(" - "));
    SocialStore(parts, 6, SocialText(self->m_UnachievedDescription, empty));
    SocialStore(parts, 7, TV_STR(" - "));
    // Points come before the hidden flag in the text, the reverse of the order in which the
    // constructor assigns them.
    SocialStore(parts, 8, System_Int32_ToString_0(&points, TV_METHOD(System.Int32::ToString())));
    SocialStore(parts, 9, TV_STR(" - "));
    SocialStore(parts, 10, System_Boolean_ToString(&hidden, TV_METHOD(System.Boolean::ToString())));
    return System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[])));
}

// Swaps the image reference after construction, so a description can be created first and given
// its picture later. get_image returns whatever was set last, including null.
TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_SetImage)
{
    (void)method;
    self->m_Image = image;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_id)
{
    (void)method;
    return self->m_ID;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_set_id)
{
    (void)method;
    self->m_ID = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_title)
{
    (void)method;
    return self->m_Title;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_image)
{
    (void)method;
    return self->m_Image;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_achievedDescription)
{
    (void)method;
    return self->m_AchievedDescription;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_unachievedDescription)
{
    (void)method;
    return self->m_UnachievedDescription;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_hidden)
{
    (void)method;
    return self->m_Hidden;
}

TV_BODY(KorvaEngine_SocialPlatforms_AchievementDescription_get_points)
{
    (void)method;
    return self->m_Points;
}

// ---- Score ----------------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_Score_ctor_String_Int64)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Score_ctor_String_Int64);
    (void)method;
    // Supplies what the caller leaves out: user ID "0", rank -1 and the local time at the moment
    // of construction. The longer constructor does all the assigning, including the base
    // constructor call, so a field added to Score needs setting only there.
    KorvaEngine_SocialPlatforms_Score_ctor_String_Int64_String_DateTime_String_Int32(
        self, leaderboardID, value, TV_STR("0"), System_DateTime_get_Now(TV_METHOD(System.DateTime::get_Now())), TV_STR(""), -1,
        TV_METHOD(KorvaEngine.SocialPlatforms.Score::.ctor(System.String, System.Int64, System.String, System.DateTime, System.String,
                                                           System.Int32)));
}

// The number and its formatted text are separate arguments, and neither is checked against the
// other. A caller with a display form such as "1:05" passes it alongside the raw value.
TV_BODY(KorvaEngine_SocialPlatforms_Score_ctor_String_Int64_String_DateTime_String_Int32)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Score_ctor_String_Int64_String_DateTime_String_Int32);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_LeaderboardID = leaderboardID;
    self->m_Value = value;
    self->m_UserID = userID;
    self->m_Date = date;
    self->m_FormattedValue = formattedValue;
    self->m_Rank = rank;
}

// "Rank: '<rank>' Value: '<value>' Category: '<board>' PlayerID: '<user>' Date: '<date>'"
TV_BODY(KorvaEngine_SocialPlatforms_Score_ToString)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Score_ToString);
    (void)method;
    System_String* empty = TV_STR("");
    // Six literal pieces around five values make eleven slots. Each middle piece closes the quote
    // of the value before it and opens the next, so a value cannot be dropped without mending its
    // neighbours. The formatted value is not printed.
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 11);
    int32_t rank = self->m_Rank;
    // Must stay 64 bits wide, since the Int64 conversion reads eight bytes through the pointer.
    int64_t value = self->m_Value;
    System_DateTime date = self->m_Date;
    SocialStore(parts, 0, TV_STR("Rank: '"));
    SocialStore(parts, 1, System_Int32_ToString_0(&rank, TV_METHOD(System.Int32::ToString())));
    SocialStore(parts, 2, TV_STR("' Value: '"));
    SocialStore(parts, 3, System_Int64_ToString_0(&value, TV_METHOD(System.Int64::ToString())));
    SocialStore(parts, 4, TV_STR("' Category: '"));
    SocialStore(parts, 5, SocialText(self->m_LeaderboardID, empty));
    SocialStore(parts, 6, TV_STR("' PlayerID: '"));
    SocialStore(parts, 7, SocialText(self->m_UserID, empty));
    SocialStore(parts, 8, TV_STR("' Date: '"));
    SocialStore(parts, 9, System_DateTime_ToString(&date, TV_METHOD(System.DateTime::ToString())));
    SocialStore(parts, 10, TV_STR("'"));
    return System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[])));
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_get_leaderboardID)
{
    (void)method;
    return self->m_LeaderboardID;
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_set_leaderboardID)
{
    (void)method;
    self->m_LeaderboardID = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_get_value)
{
    (void)method;
    return self->m_Value;
}

// Updates the number only. m_FormattedValue and m_Date still belong to the earlier value, so
// get_formattedValue may no longer match get_value after this call.
TV_BODY(KorvaEngine_SocialPlatforms_Score_set_value)
{
    (void)method;
    self->m_Value = value;
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_get_date)
{
    (void)method;
    return self->m_Date;
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_get_formattedValue)
{
    (void)method;
    return self->m_FormattedValue;
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_get_userID)
{
    (void)method;
    return self->m_UserID;
}

TV_BODY(KorvaEngine_SocialPlatforms_Score_get_rank)
{
    (void)method;
    return self->m_Rank;
}

// ---- Leaderboard ----------------------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_ctor)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Leaderboard_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // One literal serves as the board's ID, its title and the leaderboard ID of the default score.
    System_String* placeholder = TV_STR("unnamed");
    KorvaEngine_SocialPlatforms_Leaderboard_set_id(self, placeholder,
                                                   TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::set_id(System.String)));
    // The range is built in a zeroed local, filled through its address and then passed by value,
    // so the board keeps nothing that points at this stack slot. It starts at 1 with a count of
    // 10.
    KorvaEngine_SocialPlatforms_Range range{};
    KorvaEngine_SocialPlatforms_Range_ctor(&range, 1, 10, TV_METHOD(KorvaEngine.SocialPlatforms.Range::.ctor(System.Int32, System.Int32)));
    KorvaEngine_SocialPlatforms_Leaderboard_set_range(
        self, range, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::set_range(KorvaEngine.SocialPlatforms.Range)));
    // ID, range and the two scopes are set through their property setters, and ToString reads them
    // back through the matching getters. The other fields are written directly. The scopes travel
    // as plain integers and are printed as such.
    KorvaEngine_SocialPlatforms_Leaderboard_set_userScope(self, 0,
                                                          TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::set_userScope(System.Int32)));
    KorvaEngine_SocialPlatforms_Leaderboard_set_timeScope(self, 2,
                                                          TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::set_timeScope(System.Int32)));
    self->m_Loading = false;
    // A board has a local user score from the start: value 0, rank -1, user ID "0" and the
    // construction time as its date. The score is constructed in full before m_LocalUserScore
    // refers to it.
    auto* score = SocialNew<KorvaEngine_SocialPlatforms_Score>(TV_CLASS(KorvaEngine.SocialPlatforms.Score));
    KorvaEngine_SocialPlatforms_Score_ctor_String_Int64(score, placeholder, 0,
                                                        TV_METHOD(KorvaEngine.SocialPlatforms.Score::.ctor(System.String, System.Int64)));
    // The field is a general object reference, hence the cast. SetLocalUserScore later replaces it
    // without looking at the score's leaderboard ID.
    self->m_LocalUserScore = reinterpret_cast<System_Object*>(score);
    self->m_MaxRange = 0;
    // Scores and user IDs both begin as empty arrays, so their lengths can be read before anything
    // is loaded or filtered.
    self->m_Scores = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.SocialPlatforms.Score), 0);
    self->m_Title = placeholder;
    self->m_UserIDs = tarvic::vm::Array::New(TV_CLASS(System.String), 0);
}

// "ID: '<id>' Title: '<title>' Loading: '<l>' Range: [<from>,<count>] MaxRange: '<m>'
//  Scores: '<n>' UserScope: '<u>' TimeScope: '<t>' UserFilter: '<n>'"
TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_ToString)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_Leaderboard_ToString);
    (void)method;
    System_String* empty = TV_STR("");
    // Fetched once, because several of the values below go through the same Int32 conversion.
    const TarvicMethodInfo* intText = TV_METHOD(System.Int32::ToString());
    // Eleven literal pieces around ten values make 21 slots, with literals at even indices and
    // values at odd ones.
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 21);
    bool loading = self->m_Loading;
    // A local copy of the range, so that the addresses of from and count can be given to the
    // conversion.
    KorvaEngine_SocialPlatforms_Range range =
        KorvaEngine_SocialPlatforms_Leaderboard_get_range(self, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_range()));
    // Widened to 64 bits for the Int64 conversion; a signed 32-bit local would wrap above
    // 2147483647.
    int64_t maxRange = self->m_MaxRange;
    // SetScores may have stored null, which counts as 0 here. Only the number of scores goes into
    // the text, not the scores themselves.
    int32_t scores = self->m_Scores != nullptr ? int32_t(tarvic::vm::Array::GetLength(self->m_Scores)) : 0;
    int32_t userScope =
        KorvaEngine_SocialPlatforms_Leaderboard_get_userScope(self, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_userScope()));
    int32_t timeScope =
        KorvaEngine_SocialPlatforms_Leaderboard_get_timeScope(self, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_timeScope()));
    // Same treatment as the scores: the text gives how many user IDs the filter holds, and null
    // counts as 0.
    int32_t filter = self->m_UserIDs != nullptr ? int32_t(tarvic::vm::Array::GetLength(self->m_UserIDs)) : 0;
    SocialStore(parts, 0, TV_STR("ID: '"));
    SocialStore(
        parts, 1,
        SocialText(KorvaEngine_SocialPlatforms_Leaderboard_get_id(self, TV_METHOD(KorvaEngine.SocialPlatforms.Leaderboard::get_id())),
                   empty));
    SocialStore(parts, 2, TV_STR("' Title: '"));
    SocialStore(parts, 3, SocialText(self->m_Title, empty));
    SocialStore(parts, 4, TV_STR("' Loading: '"));
    SocialStore(parts, 5, System_Boolean_ToString(&loading, TV_METHOD(System.Boolean::ToString())));
    // The range is the one value set in brackets instead of quotes, so this piece closes the
    // Loading quote and the one after the count opens the MaxRange quote.
    SocialStore(parts, 6, TV_STR("' Range: ["));
    SocialStore(parts, 7, System_Int32_ToString_0(&range.from, intText));
    SocialStore(parts, 8, TV_STR(","));
    SocialStore(parts, 9, System_Int32_ToString_0(&range.count, intText));
    SocialStore(parts, 10, TV_STR("] MaxRange: '"));
    SocialStore(parts, 11, System_Int64_ToString_0(&maxRange, TV_METHOD(System.Int64::ToString())));
    SocialStore(parts, 12, TV_STR("' Scores: '"));
    SocialStore(parts, 13, System_Int32_ToString_0(&scores, intText));
    SocialStore(parts, 14, TV_STR("' UserScope: '"));
    SocialStore(parts, 15, System_Int32_ToString_0(&userScope, intText));
    SocialStore(parts, 16, TV_STR("' TimeScope: '"));
    SocialStore(parts, 17, System_Int32_ToString_0(&timeScope, intText));
    SocialStore(parts, 18, TV_STR("' UserFilter: '"));
    SocialStore(parts, 19, System_Int32_ToString_0(&filter, intText));
    SocialStore(parts, 20, TV_STR("'"));
    // With the constructor's values read back unchanged, the text is "ID: 'unnamed' Title:
    // 'unnamed' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: '0' TimeScope:
    // '2' UserFilter: '0'".
    return System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[])));
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_SetLocalUserScore)
{
    (void)method;
    self->m_LocalUserScore = score;
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_SetMaxRange)
{
    (void)method;
    self->m_MaxRange = maxRange;
}

// Replaces the whole array by reference. m_MaxRange and m_LocalUserScore are not recalculated, so
// whoever loads new scores has to set those as well.
TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_SetScores)
{
    (void)method;
    self->m_Scores = scores;
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_SetTitle)
{
    (void)method;
    self->m_Title = title;
}

// Hands out the board's own array, not a copy: writing to an element changes the filter the board
// holds.
TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_GetUserFilter)
{
    (void)method;
    return self->m_UserIDs;
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_get_scores)
{
    (void)method;
    return self->m_Scores;
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_get_title)
{
    (void)method;
    return self->m_Title;
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_get_maxRange)
{
    (void)method;
    return self->m_MaxRange;
}

TV_BODY(KorvaEngine_SocialPlatforms_Leaderboard_get_localUserScore)
{
    (void)method;
    return self->m_LocalUserScore;
}

// ---- ActivePlatform and Social ----------------------------------------------------

TV_BODY(KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance);
    (void)method;
    // The platform sits in the class's static fields, so the Social calls and
    // LocalUser.Authenticate share one instance.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SocialPlatforms_ActivePlatform_StaticFields>(
        TV_CLASS(KorvaEngine.SocialPlatforms.ActivePlatform));
    // Created on first use and stored before it is returned. Later calls get the same object as
    // long as the field is set; without the store, each call would build a new platform and lose
    // the state of the last one.
    if (statics->active == nullptr)
        statics->active = KorvaEngine_SocialPlatforms_ActivePlatform_SelectSocialPlatform(
            TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::SelectSocialPlatform()));
    return statics->active;
}

// The choice of platform is made here alone, and it is unconditional: a GameCenterPlatform. Each
// call builds a new object, so callers should go through get_Instance, which keeps the result.
TV_BODY(KorvaEngine_SocialPlatforms_ActivePlatform_SelectSocialPlatform)
{
    TV_METHOD_INIT(KorvaEngine_SocialPlatforms_ActivePlatform_SelectSocialPlatform);
    (void)method;
    auto* platform = SocialNew<KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform>(
        TV_CLASS(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform));
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ctor(
        platform, TV_METHOD(KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::.ctor()));
    // Returned as a plain object because callers reach it by interface dispatch and do not depend
    // on the concrete class.
    return reinterpret_cast<System_Object*>(platform);
}

TV_BODY(KorvaEngine_Social_get_Active)
{
    TV_METHOD_INIT(KorvaEngine_Social_get_Active);
    (void)method;
    // Even this read can have an effect: the first one creates the platform.
    return KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance(TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::get_Instance()));
}

TV_BODY(KorvaEngine_Social_get_localUser)
{
    TV_METHOD_INIT(KorvaEngine_Social_get_localUser);
    (void)method;
    System_Object* platform =
        KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance(TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::get_Instance()));
    // The platform is asked each time and nothing is cached, so the result is whatever user object
    // it returns at that moment.
    return korva_api::CallVirtual<System_Object*>(platform, TV_METHOD(KorvaEngine.SocialPlatforms.ISocialPlatform::get_localUser()));
}

TV_BODY(KorvaEngine_Social_ReportProgress)
{
    TV_METHOD_INIT(KorvaEngine_Social_ReportProgress);
    (void)method;
    System_Object* platform =
        KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance(TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::get_Instance()));
    // The arguments must follow the order and types of the interface signature named in the
    // descriptor. Progress goes through as a double, with no scaling or clamping on the way.
    korva_api::CallVirtual<void>(
        platform,
        TV_METHOD(KorvaEngine.SocialPlatforms.ISocialPlatform::ReportProgress(System.String, System.Double, System.Action<System.Boolean>)),
        achievementID, progress, callback);
}

TV_BODY(KorvaEngine_Social_ReportScore)
{
    TV_METHOD_INIT(KorvaEngine_Social_ReportScore);
    (void)method;
    System_Object* platform =
        KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance(TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::get_Instance()));
    // The score comes first and the board ID second, whereas ReportProgress starts with the ID.
    // The result, if reported, arrives through the callback, since nothing is returned.
    korva_api::CallVirtual<void>(
        platform,
        TV_METHOD(KorvaEngine.SocialPlatforms.ISocialPlatform::ReportScore(System.Int64, System.String, System.Action<System.Boolean>)),
        score, board, callback);
}

TV_BODY(KorvaEngine_Social_ShowAchievementsUI)
{
    TV_METHOD_INIT(KorvaEngine_Social_ShowAchievementsUI);
    (void)method;
    System_Object* platform =
        KorvaEngine_SocialPlatforms_ActivePlatform_get_Instance(TV_METHOD(KorvaEngine.SocialPlatforms.ActivePlatform::get_Instance()));
    // Takes no callback and returns nothing, so the caller learns nothing about whether or when
    // the display appears.
    korva_api::CallVirtual<void>(platform, TV_METHOD(KorvaEngine.SocialPlatforms.ISocialPlatform::ShowAchievementsUI()));
}
