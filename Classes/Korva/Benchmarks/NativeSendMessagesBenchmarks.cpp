// The native send-message queue against direct messages, in one run over the
// EngineScripts program: 1,000 requests queued and delivered in one frame's
// delivery (each looked up by its game object's name, its text made a managed
// string) against 1,000 direct SendMessage calls to the same game object with
// a managed string made once, as a script that holds its text sends it. The
// receiver is the game's level loader, whose load finds no scene manager.

#include <benchmark/benchmark.h>

#include <string>

#include "Classes/Korva/NativeSendMessages.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
constexpr int kMessageCount = 1000;
// Other game objects share the active lists, as a scene's would.
constexpr int kOtherObjectCount = 50;

GameObject* s_MessageReceiver = nullptr;

void QueuedNativeMessagesDeliveredInOneFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kMessageCount; ++i)
            QueueNativeSendMessage("QuickLaunch", "LoadLevel", "13");
        DeliverNativeSendMessages();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(QueuedNativeMessagesDeliveredInOneFrame);

void DirectSendMessages(benchmark::State& state)
{
    ScriptingStringPtr text = scripting_string_new_wrapper("13");
    for (auto _ : state)
    {
        for (int i = 0; i < kMessageCount; ++i)
            SendScriptMessageToGameObject(*s_MessageReceiver, "LoadLevel", reinterpret_cast<ScriptingObjectPtr>(text), 1);
    }
    benchmark::DoNotOptimize(text);
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(DirectSendMessages);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(MESSAGES_DATA_DIR "/Managed", {"KorvaEngine.dll", "Game.dll"}, argv);
    std::vector<InstanceID> made;
    for (int i = 0; i < kOtherObjectCount; ++i)
        made.push_back(CreateGameObjectWithName(("Object" + std::to_string(i)).c_str())->GetInstanceID());
    s_MessageReceiver = CreateGameObjectWithName("QuickLaunch");
    made.push_back(s_MessageReceiver->GetInstanceID());
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    s_MessageReceiver->AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, scripting.Manager().GetScriptingClass("Game.dll", "", "LevelLoader"), nullptr);
    if (behaviour->GetInstance() == nullptr)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (InstanceID instanceID : made)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    return 0;
}
