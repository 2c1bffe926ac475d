// Bodies of the quick-launch receiver, written as converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "tarvic-program.h"

// DebugLog.Log("Quick launch: " + message);
// string scene = SceneManager.GetActiveScene().name;
// if (scene == "Title") { DebugLog.Log("Quick launch on the title scene: " + scene); return; }
// int best = GameProgress.instance.highestLevel;
// if (best > 55) return;
// SceneManager.LoadSceneAsync("Level" + (best + 1), LoadSceneMode.Single);
TV_BODY(QuickLaunchReceiver_QuickLaunchLevel)
{
    // The message is logged before either check, so a call that returns early still leaves it in
    // the log.
    TV_METHOD_INIT(QuickLaunchReceiver_QuickLaunchLevel);
    (void)method;
    (void)self;
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* log = TV_METHOD(KorvaEngine.DebugLog::Log(System.Object));
    KorvaEngine_DebugLog_Log(
        reinterpret_cast<System_Object*>(System_String_Concat_String_String(TV_STR("Quick launch: "), message, concat)), log);
    KorvaEngine_SceneManagement_Scene active =
        KorvaEngine_SceneManagement_SceneManager_GetActiveScene(TV_METHOD(KorvaEngine.SceneManagement.SceneManager::GetActiveScene()));
    // The name getter is a struct method, so it takes the address of the local copy of the scene.
    System_String* scene = KorvaEngine_SceneManagement_Scene_get_name(&active, TV_METHOD(KorvaEngine.SceneManagement.Scene::get_name()));
    // String equality is exact and case-sensitive, so a scene named "title" would not stop here.
    if (System_String_op_Equality(scene, TV_STR("Title"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
    {
        KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(
                                     System_String_Concat_String_String(TV_STR("Quick launch on the title scene: "), scene, concat)),
                                 log);
        return;
    }
    // Despite its name, next first holds the highest level itself and becomes the following one
    // only after the limit check.
    int32_t next =
        game_code::Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance)->highestLevel;
    // The limit is tested before the increment: 55 passes and loads "Level56", while 56 returns
    // without loading.
    if (next > 55)
        return;
    next = next + 1;
    // ToString reads the number through &next, so the increment has to be done by now. A
    // highestLevel of 0 gives "Level1". The mode 0 is LoadSceneMode.Single.
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String_LoadSceneMode(
        System_String_Concat_String_String(TV_STR("Level"), System_Int32_ToString_0(&next, TV_METHOD(System.Int32::ToString())), concat), 0,
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsync(System.String, KorvaEngine.SceneManagement.LoadSceneMode)));
}
