// The fuzz entry of the scripted touches' file reader: any text is read or
// refused with a reason naming the file, never a fault; what it accepts
// plays through a touch screen without a fault, and its written form reads
// back to the same steps and life-cycle events, each handed out once.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/Player/TouchScript.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(TouchScriptFuzzer)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TouchScript script;
    std::string error;
    if (!ParseTouchScriptText(script, text, "touches.txt", error))
    {
        if (error.compare(0, 12, "touches.txt:") != 0)
            std::abort();
        return 0;
    }
    TouchScript again;
    if (!ParseTouchScriptText(again, FormatTouchScript(script), "again.txt", error) || again.steps.size() != script.steps.size() ||
        again.anchors.size() != script.anchors.size() || again.events.size() != script.events.size())
        std::abort();
    ScriptedTouchScreen screen(script, 768.0f);
    int64_t last = 0;
    for (const TouchScriptStep& step : script.steps)
        last = step.frame > last ? step.frame : last;
    for (const TouchScriptEvent& event : script.events)
        last = event.frame > last ? event.frame : last;
    size_t events = 0;
    // Every section starts at frame 1; a few frames past the last step.
    for (const TouchScriptAnchor& anchor : script.anchors)
        screen.SceneLoaded(anchor.scene, anchor.scene, 1);
    for (int64_t frame = 1; frame <= last + 3 && frame < 4096; ++frame)
    {
        events += screen.TakeEvents(frame).size();
        screen.BeginFrame(frame);
        TouchRecord record{};
        for (size_t i = 0; i < screen.GetTouchCount(); ++i)
        {
            if (!screen.GetTouch(i, record))
                std::abort();
        }
        if (screen.GetActiveTouchCount() > screen.GetTouchCount() || screen.GetTouch(screen.GetTouchCount(), record))
            std::abort();
    }
    // Each event is handed out once, in the frame it is due (all of them when
    // the frames reached the last).
    if (events > script.events.size() || (last + 3 < 4096 && events != script.events.size()))
        std::abort();
    return 0;
}
