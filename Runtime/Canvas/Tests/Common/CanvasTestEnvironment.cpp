/*
 * Brings up the object model for the canvas tests and takes it down again through a test
 * environment. Set-up registers the game-object classes first, then the canvas classes with their
 * initialize and cleanup callbacks, and last the recording component. That component's own
 * InitializeClass connects the group-changed message to a counter, which tests read to see how
 * often the message arrived.
 */
#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

KORVA_IMPLEMENT_OBJECT_CLASS(CanvasRecordingComponent)

namespace
{
// The callback is registered under the recording component's class record, which is what makes the
// cast of the receiver valid.
void CountGroupChange(Object* receiver, int32_t, MessageData&)
{
    ++static_cast<CanvasRecordingComponent*>(receiver)->groupChanges;
}

class CanvasEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterGameObjectClassesForTests(registry);
                RegisterTestClassAs<Behaviour>(registry, Behaviour::kClassID, "Behaviour", "",
                                               {&Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass}, true);
                RegisterTestClassAs<UI::CanvasGroup>(registry, UI::CanvasGroup::kClassID, "CanvasGroup", "UI",
                                                     {&UI::CanvasGroup::InitializeClass, nullptr, &UI::CanvasGroup::CleanupClass});
                RegisterTestClassAs<UI::CanvasRenderer>(registry, UI::CanvasRenderer::kClassID, "CanvasRenderer", "UI",
                                                        {&UI::CanvasRenderer::InitializeClass, nullptr, &UI::CanvasRenderer::CleanupClass});
                RegisterTestClassAs<UI::Canvas>(registry, UI::Canvas::kClassID, "Canvas", "UI",
                                                {&UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass});
                RegisterTestClassAs<UI::RectTransform>(registry, ClassID::kRectTransform, "RectTransform", "UI",
                                                       {&UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass});
                // The recording component passes null for its cleanup callback, unlike the canvas
                // classes above, and uses 1001 as its class ID, which no other class in the
                // registry may share.
                RegisterTestClassAs<CanvasRecordingComponent>(registry, 1001, "CanvasRecordingComponent", "",
                                                              {&CanvasRecordingComponent::InitializeClass, nullptr, nullptr});
            });
        // The name registry is created only when it does not exist yet, so a start-up step that
        // already made it causes no second initialization.
        if (!FastPropertyName::IsRegistryInitialized())
            FastPropertyName::InitializeRegistry();
    }
    void TearDown() override { RunObjectModelShutdown(); }
};
} // namespace

void CanvasRecordingComponent::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnCanvasGroupChanged, &CountGroupChange, nullptr);
}

void InstallCanvasTestEnvironment(const char* callerFile)
{
    // The caller's file name is passed through, so several test files of one binary can each ask
    // for the environment.
    InstallTestEnvironmentOnce<CanvasEnvironment>(callerFile);
}
