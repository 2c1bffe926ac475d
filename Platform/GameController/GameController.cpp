/*
 * Keeps the connected controllers in one static class object that owns them by raw pointer, and
 * publishes that object through the framework's bundle. Connect and Disconnect delete the
 * controller they replace or remove, so pointers taken earlier from At or Controllers end there.
 */
#include "Platform/GameController/GameController.h"

#include "Platform/Foundation/Bundle.h"

const char* const kGameControllerFrameworkPath = "/System/Library/Frameworks/GameController.framework";

GCController::GCController(Profile profile)
{
    if (profile == Profile::Extended)
        extendedGamepad = std::make_unique<GCExtendedGamepad>();
    else
        gamepad = std::make_unique<GCGamepad>();
}

void GCController::PressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(this);
}

void GCControllerClass::Connect(size_t index, GCController::Profile profile)
{
    // Connecting index 2 on an empty list makes basic pads 0 to 2, then replaces the last one.
    while (m_Controllers.size() <= index)
        m_Controllers.push_back(new GCController(GCController::Profile::Basic));
    delete m_Controllers[index];
    m_Controllers[index] = new GCController(profile);
}

void GCControllerClass::Disconnect(size_t index)
{
    if (index >= m_Controllers.size())
        return;
    delete m_Controllers[index];
    // Later controllers move down by one index.
    m_Controllers.erase(m_Controllers.begin() + static_cast<std::ptrdiff_t>(index));
}

void GCControllerClass::DisconnectAll()
{
    for (GCController* controller : m_Controllers)
        delete controller;
    m_Controllers.clear();
}

GCControllerClass::~GCControllerClass()
{
    DisconnectAll();
}

namespace
{
GCControllerClass& ControllerClass()
{
    static GCControllerClass s_Class;
    return s_Class;
}
} // namespace

GCControllerClass& InstallGameControllerFramework()
{
    if (NSBundle::BundleWithPath(kGameControllerFrameworkPath) == nullptr)
        NSBundle::RegisterBundle(kGameControllerFrameworkPath).AddClass("GCController", &ControllerClass());
    return ControllerClass();
}

void RemoveGameControllerFramework()
{
    // The class object itself stays, so a later install registers the same one with an empty list.
    NSBundle::RemoveBundle(kGameControllerFrameworkPath);
    ControllerClass().DisconnectAll();
}
