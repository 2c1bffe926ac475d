// Bodies of the game's progress and save file, written as converted code
// calls its callees.

#include <string>

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using ProgressFormatter = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter;

// e.Message through its virtual getter (System.Exception::get_Message()).
System_String* ProgressMessageOf(TarvicObject* exception, const TarvicMethodInfo* getMessage)
{
    const TarvicVirtualInvokeData message = tarvic::vm::Object::GetVirtualInvokeData(exception, getMessage);
    return tarvic::vm::CallEntry<System_String*>(message.methodPtr, exception, message.method);
}

// The message of the file failure being handled, an IOException or an
// UnauthorizedAccessException (the two classes given); any other exception
// goes on up.
System_String* ProgressFileFailure(const TarvicExceptionWrapper& thrown, TarvicClass* ioException, TarvicClass* unauthorized,
                                   const TarvicMethodInfo* getMessage)
{
    if (tarvic::vm::Object::IsInst(thrown.exception, ioException) == nullptr &&
        tarvic::vm::Object::IsInst(thrown.exception, unauthorized) == nullptr)
        throw;
    return ProgressMessageOf(thrown.exception, getMessage);
}
} // namespace

// return Application.persistentDataPath + "/progress.dat";
TV_BODY(GameProgress_SavePath)
{
    TV_METHOD_INIT(GameProgress_SavePath);
    (void)method;
    return System_String_Concat_String_String(
        KorvaEngine_Application_get_persistentDataPath(TV_METHOD(KorvaEngine.Application::get_persistentDataPath())),
        TV_STR("/progress.dat"), TV_METHOD(System.String::Concat(System.String, System.String)));
}

// if (instance == null) instance = this;
// highestLevel = 0;
// Load();
// Object.DontDestroyOnLoad(transform.root.gameObject);
TV_BODY(GameProgress_Awake)
{
    TV_METHOD_INIT(GameProgress_Awake);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress));
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(statics->instance), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        statics->instance = self;
    self->highestLevel = 0;
    GameProgress_Load(self, TV_METHOD(GameProgress::Load()));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    KorvaEngine_Transform* root =
        KorvaEngine_Transform_get_root(game_code::Checked(transform), TV_METHOD(KorvaEngine.Transform::get_root()));
    KorvaEngine_GameObject* holder = KorvaEngine_Component_get_gameObject(
        reinterpret_cast<KorvaEngine_Component*>(game_code::Checked(root)), TV_METHOD(KorvaEngine.Component::get_gameObject()));
    KorvaEngine_Object_DontDestroyOnLoad(reinterpret_cast<KorvaEngine_Object*>(holder),
                                         TV_METHOD(KorvaEngine.Object::DontDestroyOnLoad(KorvaEngine.Object)));
}

// Save();
TV_BODY(GameProgress_OnApplicationPause)
{
    TV_METHOD_INIT(GameProgress_OnApplicationPause);
    (void)method;
    (void)paused;
    GameProgress_Save(self, TV_METHOD(GameProgress::Save()));
}

// Save();
TV_BODY(GameProgress_OnApplicationQuit)
{
    TV_METHOD_INIT(GameProgress_OnApplicationQuit);
    (void)method;
    GameProgress_Save(self, TV_METHOD(GameProgress::Save()));
}

// A save that does not load is kept aside under "<file>.damaged" (an older
// one replaced) before anything can write a fresh save over it.
//
// string damaged = path + ".damaged";
// try { File.Move(path, damaged, true); }
// catch (IOException e) { DebugLog.LogError(...); return; }
// catch (UnauthorizedAccessException e) { DebugLog.LogError(...); return; }
// DebugLog.LogWarning("The save '" + path + "' did not load (" + reason + "); kept as '" + damaged + "'");
TV_BODY(GameProgress_KeepDamagedSave)
{
    TV_METHOD_INIT(GameProgress_KeepDamagedSave);
    (void)method;
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* concat4 = TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String));
    System_String* damaged = System_String_Concat_String_String(path, TV_STR(".damaged"), concat);
    System_String* didNotLoad =
        System_String_Concat_String_String_String_String(TV_STR("The save '"), path, TV_STR("' did not load ("), reason, concat4);
    try
    {
        System_IO_File_Move(path, damaged, true, TV_METHOD(System.IO.File::Move(System.String, System.String, System.Boolean)));
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        System_String* failure = ProgressFileFailure(thrown, TV_CLASS(System.IO.IOException), TV_CLASS(System.UnauthorizedAccessException),
                                                     TV_METHOD(System.Exception::get_Message()));
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(System_String_Concat_String_String(
                                                 System_String_Concat_String_String_String_String(
                                                     didNotLoad, TV_STR(") and cannot be kept as '"), damaged, TV_STR("': "), concat4),
                                                 failure, concat)),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return;
    }
    KorvaEngine_DebugLog_LogWarning_Object(reinterpret_cast<System_Object*>(System_String_Concat_String_String_String_String(
                                               didNotLoad, TV_STR("); kept as '"), damaged, TV_STR("'"), concat4)),
                                           TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object)));
}

// Read access only, so a read-only documents folder still loads. A record
// that does not deserialize or holds values outside the game's ranges
// (languages 0 to 10, levels 0 to 56) leaves the progress as it was.
//
// string path = Application.persistentDataPath + "/progress.dat";
// if (!File.Exists(path)) return;
// var stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read, 8192);
// SaveData data = null;
// string reason = "";
// try { data = (SaveData)new BinaryFormatter().Deserialize(stream); }
// catch (Exception e) { reason = e.Message; }
// finally { stream.Close(); }
// if (reason == "" && data == null) reason = "no record";
// else if (reason == "" && (data.languageIndex < 0 || data.languageIndex > 10 || data.highestLevel < 0 || data.highestLevel > 56))
//     reason = "language " + data.languageIndex + ", highest level " + data.highestLevel + " out of range";
// if (reason != "") { KeepDamagedSave(path, reason); return; }
// languageIndex = data.languageIndex;
// highestLevel = data.highestLevel;
TV_BODY(GameProgress_Load)
{
    TV_METHOD_INIT(GameProgress_Load);
    (void)method;
    System_String* path = GameProgress_SavePath(TV_METHOD(GameProgress::SavePath()));
    if (!System_IO_File_Exists(path, TV_METHOD(System.IO.File::Exists(System.String))))
        return;
    auto* stream = reinterpret_cast<System_IO_FileStream*>(tarvic::vm::Object::New(TV_CLASS(System.IO.FileStream)));
    System_IO_FileStream_ctor(
        stream, path, 3, 1, 1, 8192,
        TV_METHOD(System.IO.FileStream::.ctor(System.String, System.IO.FileMode, System.IO.FileAccess, System.IO.FileShare, System.Int32)));
    SaveData* data = nullptr;
    System_String* reason = TV_STR("");
    try
    {
        auto* formatter = reinterpret_cast<ProgressFormatter*>(
            tarvic::vm::Object::New(TV_CLASS(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter)));
        System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(
            formatter, TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::.ctor()));
        System_Object* loaded = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize(
            formatter, reinterpret_cast<System_IO_Stream*>(stream),
            TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::Deserialize(System.IO.Stream)));
        // The cast: null passes, another class raises InvalidCastException naming both.
        TarvicClass* saveClass = TV_CLASS(SaveData);
        if (loaded != nullptr && tarvic::vm::Object::IsInst(reinterpret_cast<TarvicObject*>(loaded), saveClass) == nullptr)
        {
            const std::string message =
                tarvic::vm::Exception::FormatInvalidCastMessage(reinterpret_cast<TarvicObject*>(loaded)->klass, saveClass);
            tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidCastException(message.c_str()));
        }
        data = reinterpret_cast<SaveData*>(loaded);
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        reason = ProgressMessageOf(thrown.exception, TV_METHOD(System.Exception::get_Message()));
    }
    System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), TV_METHOD(System.IO.Stream::Close()));
    const TarvicMethodInfo* equality = TV_METHOD(System.String::op_Equality(System.String, System.String));
    if (System_String_op_Equality(reason, TV_STR(""), equality) && data == nullptr)
        reason = TV_STR("no record");
    else if (System_String_op_Equality(reason, TV_STR(""), equality) &&
             (data->languageIndex < 0 || data->languageIndex > 10 || data->highestLevel < 0 || data->highestLevel > 56))
    {
        const TarvicMethodInfo* toString = TV_METHOD(System.Int32::ToString());
        reason = System_String_Concat_String_String_String_String(
            System_String_Concat_String_String(TV_STR("language "), System_Int32_ToString_0(&data->languageIndex, toString),
                                               TV_METHOD(System.String::Concat(System.String, System.String))),
            TV_STR(", highest level "), System_Int32_ToString_0(&data->highestLevel, toString), TV_STR(" out of range"),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String)));
    }
    if (!System_String_op_Equality(reason, TV_STR(""), equality))
    {
        GameProgress_KeepDamagedSave(path, reason, TV_METHOD(GameProgress::KeepDamagedSave(System.String, System.String)));
        return;
    }
    self->languageIndex = data->languageIndex;
    self->highestLevel = data->highestLevel;
}

// The record goes to "<path>.tmp", is flushed to the disk there and only then
// renamed over the save file (the folder synced after it), so a save that
// fails part-way or a power cut keeps the last record. A save that cannot be
// written is logged and the game goes on as if it had saved.
//
// if (Application.persistentDataPath == "") { DebugLog.LogError("Progress not saved: no persistent data folder"); return; }
// var formatter = new BinaryFormatter();
// string path = Application.persistentDataPath + "/progress.dat";
// string temporary = path + ".tmp";
// try
// {
//     using (FileStream stream = File.Create(temporary, 8192))
//     {
//         formatter.Serialize(stream, new SaveData { languageIndex = languageIndex, highestLevel = highestLevel });
//         stream.Flush(true);
//     }
//     File.Move(temporary, path, true);
// }
// catch (IOException e) { DebugLog.LogError("Progress not saved to '" + path + "': " + e.Message); }
// catch (UnauthorizedAccessException e) { DebugLog.LogError("Progress not saved to '" + path + "': " + e.Message); }
TV_BODY(GameProgress_Save)
{
    TV_METHOD_INIT(GameProgress_Save);
    (void)method;
    const TarvicMethodInfo* logError = TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object));
    if (System_String_op_Equality(
            KorvaEngine_Application_get_persistentDataPath(TV_METHOD(KorvaEngine.Application::get_persistentDataPath())), TV_STR(""),
            TV_METHOD(System.String::op_Equality(System.String, System.String))))
    {
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(TV_STR("Progress not saved: no persistent data folder")),
                                             logError);
        return;
    }
    auto* formatter = reinterpret_cast<ProgressFormatter*>(
        tarvic::vm::Object::New(TV_CLASS(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter)));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(
        formatter, TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::.ctor()));
    System_String* path = GameProgress_SavePath(TV_METHOD(GameProgress::SavePath()));
    System_String* temporary =
        System_String_Concat_String_String(path, TV_STR(".tmp"), TV_METHOD(System.String::Concat(System.String, System.String)));
    try
    {
        System_IO_FileStream* stream =
            System_IO_File_Create_String_Int32(temporary, 8192, TV_METHOD(System.IO.File::Create(System.String, System.Int32)));
        try
        {
            auto* data = reinterpret_cast<SaveData*>(tarvic::vm::Object::New(TV_CLASS(SaveData)));
            SaveData_ctor(data, TV_METHOD(SaveData::.ctor()));
            data->languageIndex = self->languageIndex;
            data->highestLevel = self->highestLevel;
            System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize(
                formatter, reinterpret_cast<System_IO_Stream*>(stream), reinterpret_cast<System_Object*>(data),
                TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::Serialize(System.IO.Stream, System.Object)));
            System_IO_FileStream_Flush_Boolean(stream, true, TV_METHOD(System.IO.FileStream::Flush(System.Boolean)));
        }
        catch (const TarvicExceptionWrapper&)
        {
            System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), TV_METHOD(System.IO.Stream::Close()));
            throw;
        }
        System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), TV_METHOD(System.IO.Stream::Close()));
        System_IO_File_Move(temporary, path, true, TV_METHOD(System.IO.File::Move(System.String, System.String, System.Boolean)));
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        System_String* failure = ProgressFileFailure(thrown, TV_CLASS(System.IO.IOException), TV_CLASS(System.UnauthorizedAccessException),
                                                     TV_METHOD(System.Exception::get_Message()));
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(System_String_Concat_String_String_String_String(
                TV_STR("Progress not saved to '"), path, TV_STR("': "), failure,
                TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String)))),
            logError);
    }
}

// int level = LevelNumber(sceneName);
// if (highestLevel >= level) return;
// highestLevel = LevelNumber(sceneName);
// Save();
// GameCenterManager.instance.ReportScore(highestLevel);
// if (highestLevel <= 55) NativeBridge.SetQuickLaunchLevelOnDevice(highestLevel + 1);
// Analytics.CustomEvent(sceneName + "_complete");
TV_BODY(GameProgress_LevelCompleted)
{
    TV_METHOD_INIT(GameProgress_LevelCompleted);
    (void)method;
    const TarvicMethodInfo* levelNumber = TV_METHOD(GameProgress::LevelNumber(System.String));
    if (self->highestLevel >= GameProgress_LevelNumber(sceneName, levelNumber))
        return;
    self->highestLevel = GameProgress_LevelNumber(sceneName, levelNumber);
    GameProgress_Save(self, TV_METHOD(GameProgress::Save()));
    GameCenterManager* gameCenter = tarvic::codegen::StaticFieldsOf<GameCenterManager_StaticFields>(TV_CLASS(GameCenterManager))->instance;
    GameCenterManager_ReportScore(game_code::Checked(gameCenter), self->highestLevel,
                                  TV_METHOD(GameCenterManager::ReportScore(System.Int32)));
    if (self->highestLevel <= 55)
        NativeBridge_SetQuickLaunchLevelOnDevice(self->highestLevel + 1,
                                                 TV_METHOD(NativeBridge::SetQuickLaunchLevelOnDevice(System.Int32)));
    KorvaEngine_Analytics_Analytics_CustomEvent_String(
        System_String_Concat_String_String(sceneName, TV_STR("_complete"), TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(KorvaEngine.Analytics.Analytics::CustomEvent(System.String)));
}

// Analytics.CustomEvent(sceneName + "_fail");
TV_BODY(GameProgress_TrackLevelFailed)
{
    TV_METHOD_INIT(GameProgress_TrackLevelFailed);
    (void)method;
    (void)self;
    KorvaEngine_Analytics_Analytics_CustomEvent_String(
        System_String_Concat_String_String(sceneName, TV_STR("_fail"), TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(KorvaEngine.Analytics.Analytics::CustomEvent(System.String)));
}

// return int.Parse(Regex.Replace(sceneName, "[^0-9]", ""));
TV_BODY(GameProgress_LevelNumber)
{
    TV_METHOD_INIT(GameProgress_LevelNumber);
    (void)method;
    System_String* digits = System_Text_RegularExpressions_Regex_Replace_String_String_String(
        sceneName, TV_STR("[^0-9]"), TV_STR(""),
        TV_METHOD(System.Text.RegularExpressions.Regex::Replace(System.String, System.String, System.String)));
    return System_Int32_Parse(digits, TV_METHOD(System.Int32::Parse(System.String)));
}
