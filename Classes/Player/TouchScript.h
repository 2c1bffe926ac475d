#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct UIEvent;
struct UITouch;
struct UIView;

// Scripted touches for the headless player: lines "F X Y down|move|stay|up|tap
// [finger=N]" given with --touch or read from a --touches file, where the file
// may also hold "#" comments and "after scene NAME [K]". F counts frames from
// 1; after an "after scene" line it counts from the frame in which the K-th
// load (default 1) of the scene NAME completed, F 1 being the frame after it.
// X and Y are screen pixels from the bottom left. "tap" is down at F and up at
// F + 1. Life-cycle lines "F resign", "F activate", "F background", "F
// foreground", "F memory-warning" and "F shortcut TYPE" are what the system
// tells the application between frames F - 1 and F (the home screen's choice
// of the installed action of that type for "shortcut"); F counts display-link
// ticks. So are what a person does with the keyboard, the controllers and the
// device between those frames: "F keyboard-type TEXT" (the rest of the line
// replaces the editor's text, through its delegate), "F keyboard-return", "F
// keyboard-done", "F keyboard-cancel"; "F controller N extended|basic|none"
// (joystick N, from 1, connected or gone), "F pad N ELEMENT down|up|VALUE"
// (ELEMENT one of dpad.up, dpad.down, dpad.left, dpad.right, buttonA, buttonB,
// buttonX, buttonY, leftShoulder, rightShoulder, leftTrigger, rightTrigger,
// leftThumbstick.x, leftThumbstick.y, rightThumbstick.x, rightThumbstick.y;
// VALUE from -1 to 1), "F pause N"; "F accel X Y Z" (in units of gravity);
// "F gamecenter-signin" (the person signs in on the Game Center sign-in
// view) and "F gamecenter-close" (closes the open Game Center view); "F
// local-notification TEXT" (a local notification with that alert body
// arrives) and "F remote-notification PAYLOAD" (a push payload, a property
// list written on the rest of the line, arrives); "F orient O" (the device
// turns to orientation O, 1 to 4: the interface follows when its root
// controller allows it) and "F audio-route-change" (the audio route changes,
// as when headphones are unplugged).
// "F quit" ends the run after frame F, as --frames ends it, so a script that
// plays a game through can stop a set number of frames after its end.

struct TouchScriptStep
{
    enum class Kind : uint8_t
    {
        Down,
        Move,
        Stay,
        Up,
    };
    // The section the frame counts in: 0 from the run's start, n for the n-th
    // "after scene" line.
    int32_t section = 0;
    int64_t frame = 0;
    float x = 0.0f;
    float y = 0.0f;
    Kind kind = Kind::Down;
    int32_t finger = 0;
    // Both halves of a "tap" line: its down at F and its up at F + 1.
    bool tap = false;
    // Where it was written, for the run's messages.
    int32_t line = 0;
};

struct TouchScriptEvent
{
    enum class Kind : uint8_t
    {
        Resign,
        Activate,
        Background,
        Foreground,
        MemoryWarning,
        Shortcut,
        KeyboardType,
        KeyboardReturn,
        KeyboardDone,
        KeyboardCancel,
        Controller,
        Pad,
        Pause,
        Accel,
        Quit,
        GameCenterSignIn,
        GameCenterClose,
        LocalNotification,
        RemoteNotification,
        Orient,
        AudioRouteChange,
    };
    int32_t section = 0;
    int64_t frame = 0;
    Kind kind = Kind::Resign;
    // The shortcut item's type; the typed text.
    std::string shortcutType;
    // The joystick number, from 1.
    int32_t joystick = 0;
    // "extended", "basic" or "none"; the pad's element and its "down", "up" or value.
    std::string element;
    std::string state;
    // The device's new orientation, 1 to 4.
    int32_t orientation = 0;
    // The pad's value; the accelerometer's x, y and z.
    float values[3] = {0.0f, 0.0f, 0.0f};
    int32_t line = 0;
};

struct TouchScriptAnchor
{
    std::string scene;
    int32_t load = 1;
};

struct TouchScript
{
    std::vector<TouchScriptStep> steps;
    // Life-cycle events in script order; a frame's run in that order.
    std::vector<TouchScriptEvent> events;
    // anchors[n - 1] starts section n.
    std::vector<TouchScriptAnchor> anchors;
};

// Adds one line to the script. file and line name it in the error, which reads
// "<file>:<line>: expected <what>, found '<word>'" for a malformed line, and
// names an "up" (or "move", "stay") without its "down", a "down" of a finger
// already down, and a frame before the previous line's of its kind (touch or
// life-cycle) in the same section.
// allowFileLines: "#" comments, blank lines and "after scene" are taken.
bool AddTouchScriptLine(TouchScript& script, const std::string& text, const std::string& file, int32_t line, bool allowFileLines,
                        std::string& error);
// The whole text of a --touches file; the first error ends it.
bool ParseTouchScriptText(TouchScript& script, const std::string& text, const std::string& file, std::string& error);
// Reads the file and parses it; a file that cannot be read or is larger than
// 16 MiB is an error naming it.
bool LoadTouchScriptFile(TouchScript& script, const std::string& path, std::string& error);

// The script as a --touches file (the writer of the tests and the fuzz seeds).
std::string FormatTouchScript(const TouchScript& script);

// The system's touches the script plays, handed to the game view's touch
// entry points between frames: before tick F the host calls DeliverTouches
// with F (from 1), and the touch table publishes them in that tick's frame.
// A line's screen pixels (from the bottom left) become the view's points (from
// the top left), chosen so that the table's records come out at the same
// pixels. "down", "move" and "up" send began, moved and ended; "stay" sends
// nothing, since a touch no event moved is stationary by the table's rule.
// Each touch object lives from its down to its up.
class ScriptedTouchSource
{
public:
    // Where a touch set goes with its phase (the game view's touch methods);
    // null hands it to the touch table's entry points.
    using Delivery = void (*)(int32_t phase, const std::vector<UITouch*>& touches, UIEvent& event);

    // The view the touches land in, its bounds in points, and the engine's
    // rendering size in pixels.
    ScriptedTouchSource(TouchScript script, UIView* view, int32_t screenWidth, int32_t screenHeight, Delivery delivery = nullptr);

    // A completed load of the scene (its name or path), in the frame given.
    void SceneLoaded(const std::string& name, const std::string& path, int64_t frame);
    // Sends the frame's touch events, each as one event whose full set holds
    // every live touch; timestamps from the clock given (seconds).
    void DeliverTouches(int64_t frame, double timestamp);
    // The life-cycle events due before the frame, in script order; each once.
    std::vector<TouchScriptEvent> TakeEvents(int64_t frame);
    size_t GetLiveTouchCount() const { return m_Live.size(); }

    // The view point whose screen position is exactly the pixel along one
    // axis (flip: the y axis, which grows downwards in points).
    static double PointForPixel(float pixel, float pixels, double points, bool flip);

private:
    struct Live
    {
        int32_t finger = 0;
        std::shared_ptr<UITouch> touch;
    };
    // Files the steps of a section whose start frame just became known under
    // the frames they run in.
    void ScheduleSection(size_t section);
    void Send(const std::shared_ptr<UITouch>& touch);

    TouchScript m_Script;
    UIView* m_View;
    Delivery m_Delivery;
    float m_ScreenWidth;
    float m_ScreenHeight;
    // The frame each section counts from (section 0: 0); -1 until known.
    std::vector<int64_t> m_SectionStart;
    // Steps by the frame they run in, so a frame looks only at its own (a
    // whole game's script has thousands of steps and runs for many thousand
    // frames); a frame's steps run in script order.
    std::map<int64_t, std::vector<size_t>> m_Due;
    std::map<int64_t, std::vector<size_t>> m_DueEvents;
    std::map<std::string, int32_t> m_Loads;
    // Fingers in the order they went down.
    std::vector<Live> m_Live;
};
