#pragma once

#include <functional>
#include <memory>
#include <vector>

// Stand-in for the platform's game-controller framework: controllers that the
// event script connects, each with an extended or a basic gamepad, whose
// elements the script presses, releases and moves. The framework's bundle is
// registered at its system path by InstallGameControllerFramework, with the
// class "GCController"; without it, no controllers exist. Main thread.

struct GCControllerButtonInput
{
    // 0 to 1; pressed while the value is above 0.
    float value = 0.0f;
    bool IsPressed() const { return value > 0.0f; }
};

struct GCControllerDirectionPad
{
    GCControllerButtonInput up;
    GCControllerButtonInput down;
    GCControllerButtonInput left;
    GCControllerButtonInput right;
    // -1 to 1, y up.
    float xAxis = 0.0f;
    float yAxis = 0.0f;
};

// The basic gamepad: a pad, four face buttons and two shoulders.
struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA;
    GCControllerButtonInput buttonB;
    GCControllerButtonInput buttonX;
    GCControllerButtonInput buttonY;
    GCControllerButtonInput leftShoulder;
    GCControllerButtonInput rightShoulder;
};

// The extended gamepad adds two thumbsticks and two triggers.
struct GCExtendedGamepad : GCGamepad
{
    GCControllerDirectionPad leftThumbstick;
    GCControllerDirectionPad rightThumbstick;
    GCControllerButtonInput leftTrigger;
    GCControllerButtonInput rightTrigger;
};

struct GCController
{
    enum class Profile
    {
        Extended,
        Basic,
    };
    explicit GCController(Profile profile);

    // Exactly one of the two, by profile.
    std::unique_ptr<GCExtendedGamepad> extendedGamepad;
    std::unique_ptr<GCGamepad> gamepad;
    // controllerPausedHandler; empty until the application gives one.
    std::function<void(GCController*)> controllerPausedHandler;

    // The system's side: the pause button was pressed.
    void PressPause();
};

// The class the framework's bundle holds: its controllers list.
class GCControllerClass
{
public:
    const std::vector<GCController*>& Controllers() const { return m_Controllers; }

    // The script's side: the controller at the index connected with a
    // profile (replacing one there), or gone. Indices past the end connect
    // the controllers between as basic pads.
    void Connect(size_t index, GCController::Profile profile);
    void Disconnect(size_t index);
    GCController* At(size_t index) const { return index < m_Controllers.size() ? m_Controllers[index] : nullptr; }
    void DisconnectAll();
    ~GCControllerClass();

private:
    std::vector<GCController*> m_Controllers;
};

// The framework's path, as the shell loads it.
extern const char* const kGameControllerFrameworkPath;
// Registers the framework's bundle; a second call does nothing. The class
// lives until the process ends.
GCControllerClass& InstallGameControllerFramework();
// Removes the bundle and disconnects every controller (tests).
void RemoveGameControllerFramework();
