// The fuzz entry of the scripted touches' file reader: any text is read or
// refused with a reason naming the file, never a fault; what it accepts
// plays through the touch table without a fault, and its written form reads
// back to the same steps and life-cycle events, each handed out once.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "Classes/Player/TouchScript.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Platform/UIKit/Application.h"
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
    UIView view;
    view.bounds = UIRect{0.0, 0.0, 1024.0, 768.0};
    KorvaResetTouches();
    ScriptedTouchSource screen(script, &view, 1024, 768);
    int64_t last = 0;
    for (const TouchScriptStep& step : script.steps)
        last = step.frame > last ? step.frame : last;
    for (const TouchScriptEvent& event : script.events)
        last = event.frame > last ? event.frame : last;
    size_t events = 0;
    // Every section starts at frame 1: each anchor's scene is loaded as often
    // as it counts (up to 64 loads; a section waiting for more never starts,
    // and its events are never due). A few frames past the last step.
    std::map<std::string, int32_t> loads;
    bool everySectionStarts = true;
    for (const TouchScriptAnchor& anchor : script.anchors)
    {
        int32_t& loaded = loads[anchor.scene];
        while (loaded < anchor.load && loaded < 64)
        {
            ++loaded;
            screen.SceneLoaded(anchor.scene, anchor.scene, 1);
        }
        everySectionStarts = everySectionStarts && loaded >= anchor.load;
    }
    for (int64_t frame = 1; frame <= last + 3 && frame < 4096; ++frame)
    {
        events += screen.TakeEvents(frame).size();
        screen.DeliverTouches(frame, 0.02 * static_cast<double>(frame));
        KorvaUpdateTouches();
        KorvaTouch record{};
        for (size_t i = 0; i < GetTouchCount(); ++i)
        {
            if (!GetTouch(i, record) || record.fingerId < 0 || record.fingerId >= 128 || record.phase < 0 || record.phase > 4)
                std::abort();
        }
        if (GetActiveTouchCount() > GetTouchCount() || GetTouch(GetTouchCount(), record))
            std::abort();
    }
    KorvaShutdownInput();
    // Each event is handed out once, in the frame it is due (all of them when
    // the frames reached the last).
    if (events > script.events.size() || (everySectionStarts && last + 3 < 4096 && events != script.events.size()))
        std::abort();
    return 0;
}
