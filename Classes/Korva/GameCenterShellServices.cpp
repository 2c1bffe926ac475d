#include "Classes/Korva/GameCenterShellServices.h"

#include <utility>

#include "Classes/Korva/DeviceInfo.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/vm/MethodRecords.h"

namespace
{
// The managed entry, when the engine assembly has it with code.
bool HasCode(ScriptingMethodPtr entry)
{
    return entry && entry.method->methodPointer != nullptr;
}

class GameCenterShellPage final : public ShellDeviceServices
{
public:
    const char* const* GetLocaleFontRecord() override { return KorvaGetLocaleFontRecord(); }

    // The on-screen keyboard: one shared keyboard, whichever record asks.
    void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const EngineString& placeholder) override
    {
        ::TouchScreenKeyboardCreate(record, text, keyboardType, autocorrection, multiline, secure, alert, placeholder);
    }
    void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record) override { ::TouchScreenKeyboardDestroy(record); }
    EngineString TouchScreenKeyboardGetText(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetText(); }
    void TouchScreenKeyboardSetText(TouchScreenKeyboardRecord&, const EngineString& text) override { ::TouchScreenKeyboardSetText(text); }
    void TouchScreenKeyboardSetHideInput(bool hide) override { ::TouchScreenKeyboardSetHideInput(hide); }
    bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetActive(); }
    void TouchScreenKeyboardSetActive(TouchScreenKeyboardRecord&, bool active) override { ::TouchScreenKeyboardSetActive(active); }
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetDone(); }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord&) override { return ::TouchScreenKeyboardGetWasCanceled(); }
    void HideKeyboard() override { TouchScreenKeyboardHideForSceneLoad(); }
    void GameCenterAuthenticate() override
    {
        GameKit::AuthenticateLocalPlayer([this](bool authenticated, const std::string& error)
                                         { m_Answers.QueueAuthenticate(authenticated ? 1 : 0, error); });
    }
    bool GameCenterAuthenticated() override { return GameKit::GetLocalPlayer().authenticated; }
    EngineString GameCenterUserName() override { return EngineString(GameKit::GetLocalPlayer().alias.c_str()); }
    EngineString GameCenterUserID() override { return EngineString(GameKit::GetLocalPlayer().playerID.c_str()); }
    bool GameCenterUnderage() override { return GameKit::GetLocalPlayer().underage; }
    void DeliverGameCenterCallbacks() override { m_Answers.Deliver(); }

private:
    GameCenterAnswers m_Answers;
};

GameCenterShellPage s_GameCenterShellPage;
} // namespace

GameCenterAnswers::~GameCenterAnswers()
{
    // A process ending with answers queued has no runtime left to ask.
    m_Queued.clear();
}

void GameCenterAnswers::Queue(Kind kind, ScriptingObjectPtr callback, int32_t result, const std::string& error)
{
    m_Queued.push_back(Answer{kind, scripting_gchandle_new(callback), result, error});
}

void GameCenterAnswers::QueueAuthenticate(int32_t result, const std::string& error)
{
    Queue(Kind::Authenticate, nullptr, result, error);
}

void GameCenterAnswers::QueueScore(ScriptingObjectPtr callback, bool success)
{
    Queue(Kind::Score, callback, success ? 1 : 0, std::string());
}

void GameCenterAnswers::QueueProgress(ScriptingObjectPtr callback, bool success)
{
    Queue(Kind::Progress, callback, success ? 1 : 0, std::string());
}

void GameCenterAnswers::Deliver()
{
    std::vector<Answer> due;
    due.swap(m_Queued);
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    for (Answer& answer : due)
    {
        ScriptingMethodPtr entry = answer.kind == Kind::Authenticate ? classes.gameCenterAuthenticateCallbackWrapper
                                   : answer.kind == Kind::Score      ? classes.gameCenterScoreCallbackWrapper
                                                                     : classes.gameCenterProgressCallbackWrapper;
        if (HasCode(entry))
        {
            ScriptingInvocation call(entry);
            if (answer.kind == Kind::Authenticate)
            {
                call.AddInt(answer.result);
                call.AddString(answer.error.c_str());
            }
            else
            {
                call.AddObject(scripting_gchandle_get_target(answer.callback));
                call.AddBoolean(answer.result != 0);
            }
            ScriptingExceptionPtr exception = nullptr;
            call.Invoke(&exception);
        }
        scripting_gchandle_free(answer.callback);
    }
}

void GameCenterAnswers::Clear()
{
    for (Answer& answer : m_Queued)
        scripting_gchandle_free(answer.callback);
    m_Queued.clear();
}

ShellDeviceServices& GetGameCenterShellServices()
{
    return s_GameCenterShellPage;
}
