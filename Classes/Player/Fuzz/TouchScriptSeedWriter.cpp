// Writes the touches-file entry's seed corpus: scripts laid out by the
// player's own writer (taps, drags, two fingers, sections after scene loads,
// life-cycle events, keyboard, controller and accelerometer lines) and the
// hand-typed forms the README shows.

#include <string>
#include <vector>

#include "Classes/Player/TouchScript.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
TouchScript SeedScript(const std::vector<std::string>& lines)
{
    TouchScript script;
    std::string error;
    int32_t line = 0;
    for (const std::string& text : lines)
        AddTouchScriptLine(script, text, "seed", ++line, true, error);
    return script;
}
} // namespace

KORVA_SEED_WRITER(TouchScriptSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(
        argc, argv,
        [](const std::vector<std::string>&)
        {
            const std::vector<std::vector<std::string>> scripts = {
                {"2 320 568 down", "4 320 568 up"},
                {"1 10 20 tap", "5 30 40 tap finger=1"},
                {"1 0 0 down", "2 5 5 move", "3 5 5 stay", "4 9 9 up"},
                {"1 100 100 down", "1 200 200 down finger=1", "3 200 200 up finger=1", "4 100 100 up"},
                {"2 1 1 tap", "after scene Level2", "1 50 50 tap", "after scene Level2 2", "3 60 60 down", "4 60 60 up"},
                // One life-cycle line of each kind, the last after a scene load.
                {"3 resign", "5 activate", "6 background", "7 foreground", "8 memory-warning", "2 10 10 tap", "after scene Title",
                 "9 shortcut com.tolvard.Lumora.activeLevel"},
                // An event in a section that waits for a scene's second load
                // (found by fuzzing: the entry loaded each scene once).
                {"after scene Title 2", "9 shortcut com.tolvard.Lumora.activeLevel=2"},
                // What a person does with the keyboard, the controllers and the device.
                {"2 keyboard-type abc", "2 controller 2 extended", "3 keyboard-type a b\xF0\x9F\x98\x80", "3 pad 2 buttonA down",
                 "3 pad 2 leftThumbstick.y 1", "3 accel 0.5 -0.25 -1", "4 keyboard-return", "4 pad 2 buttonA up", "4 controller 1 basic",
                 "5 keyboard-done", "5 pad 1 dpad.left -0.5", "6 keyboard-cancel", "6 pause 1", "7 controller 2 none", "9 quit"},
            };
            SeedCorpus corpus;
            for (const std::vector<std::string>& lines : scripts)
            {
                SeedInput input;
                AppendText(input, FormatTouchScript(SeedScript(lines)));
                corpus.push_back(input);
            }
            SeedInput typed;
            AppendText(typed,
                       "# a tap on the centre\n\n2 320 568 tap\nafter scene Menu 1\n1 10.5 -3 down finger=2\n2 10.5 -3 up finger=2\n");
            corpus.push_back(typed);
            return corpus;
        });
}
