// Bodies of the game's progress and save file, written as converted code
// calls its callees.

#include <string>

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using ProgressFormatter = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter;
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

// string path = Application.persistentDataPath + "/progress.dat";
// if (!File.Exists(path)) return;
// var stream = new FileStream(path, FileMode.Open, FileAccess.ReadWrite, FileShare.None, 8192);
// var data = (SaveData)new BinaryFormatter().Deserialize(stream);
// languageIndex = data.languageIndex;
// highestLevel = data.highestLevel;
// stream.Close();
TV_BODY(GameProgress_Load)
{
    TV_METHOD_INIT(GameProgress_Load);
    (void)method;
    System_String* path = GameProgress_SavePath(TV_METHOD(GameProgress::SavePath()));
    if (!System_IO_File_Exists(path, TV_METHOD(System.IO.File::Exists(System.String))))
        return;
    auto* stream = reinterpret_cast<System_IO_FileStream*>(tarvic::vm::Object::New(TV_CLASS(System.IO.FileStream)));
    auto* formatter = reinterpret_cast<ProgressFormatter*>(
        tarvic::vm::Object::New(TV_CLASS(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter)));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(
        formatter, TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::.ctor()));
    System_IO_FileStream_ctor(
        stream, path, 3, 3, 0, 8192,
        TV_METHOD(System.IO.FileStream::.ctor(System.String, System.IO.FileMode, System.IO.FileAccess, System.IO.FileShare, System.Int32)));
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
    SaveData* data = game_code::Checked(reinterpret_cast<SaveData*>(loaded));
    self->languageIndex = data->languageIndex;
    self->highestLevel = data->highestLevel;
    System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), TV_METHOD(System.IO.Stream::Close()));
}

// The record goes to "<path>.tmp", is flushed there and only then renamed
// over the save file, so a save that fails part-way keeps the last record.
//
// var formatter = new BinaryFormatter();
// string path = Application.persistentDataPath + "/progress.dat";
// string temporary = path + ".tmp";
// using (FileStream stream = File.Create(temporary, 8192))
// {
//     formatter.Serialize(stream, new SaveData { languageIndex = languageIndex, highestLevel = highestLevel });
//     stream.Flush();
// }
// File.Move(temporary, path, true);
TV_BODY(GameProgress_Save)
{
    TV_METHOD_INIT(GameProgress_Save);
    (void)method;
    auto* formatter = reinterpret_cast<ProgressFormatter*>(
        tarvic::vm::Object::New(TV_CLASS(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter)));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(
        formatter, TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::.ctor()));
    System_String* path = GameProgress_SavePath(TV_METHOD(GameProgress::SavePath()));
    System_String* temporary =
        System_String_Concat_String_String(path, TV_STR(".tmp"), TV_METHOD(System.String::Concat(System.String, System.String)));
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
        System_IO_FileStream_Flush(stream, TV_METHOD(System.IO.FileStream::Flush()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), TV_METHOD(System.IO.Stream::Close()));
        throw;
    }
    System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), TV_METHOD(System.IO.Stream::Close()));
    System_IO_File_Move(temporary, path, true, TV_METHOD(System.IO.File::Move(System.String, System.String, System.Boolean)));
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
