/*
 * Builds one touch script that walks from the title through the menu into the levels, then returns
 * it as text under a comment header. Steps carry a section number, and sections follow the
 * anchors: 0 precedes them, 1 follows "Menu", 2 the first level. An anchor must therefore be
 * pushed before the steps that belong to it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Player/TouchScript.h"
#include "tools/LevelTool/GameScenes.h"

namespace
{
TouchScriptStep TapAt(int32_t section, int64_t frame, const Vector2f& point)
{
    TouchScriptStep step;
    step.section = section;
    step.frame = frame;
    step.x = point.x;
    step.y = point.y;
    step.kind = TouchScriptStep::Kind::Down;
    step.tap = true;
    return step;
}

Vector2f OnScreen(const FittedCamera& camera, const Vector2f& world)
{
    return CameraWorldToScreen(FitCamera(camera, kGameScreenWidth, kGameScreenHeight), world, kGameScreenWidth, kGameScreenHeight);
}
} // namespace

std::string WriteGameTouches(const GameContent& content, const std::vector<LevelSolution>& plans)
{
    TouchScript script;
    script.steps.push_back(TapAt(0, kTitlePlayFrame, OnScreen(TitleCamera(), TitlePlayButtonCentre())));
    script.anchors.push_back({"Menu", 1});
    script.steps.push_back(TapAt(1, kMenuLevelFrame, OnScreen(MenuCamera(), MenuLevelButtonCentre(1))));
    // Stops at the shorter list, so a level without a plan gets neither anchor nor taps.
    for (size_t i = 0; i < content.levels.size() && i < plans.size(); ++i)
    {
        const LevelGrid& grid = content.levels[i];
        script.anchors.push_back({"Level" + std::to_string(grid.number), 1});
        // Read after the push, so the size is this level's own section: with "Menu" and one level
        // pushed, 2.
        const int32_t section = static_cast<int32_t>(script.anchors.size());
        const Vector2f point = OnScreen(LevelCamera(grid), LevelTapPoint(grid));
        for (const int32_t frame : plans[i].taps)
            script.steps.push_back(TapAt(section, frame, point));
    }
    if (!plans.empty() && !content.levels.empty())
    {
        TouchScriptEvent quit;
        quit.section = static_cast<int32_t>(script.anchors.size());
        // The index is that of the last level the loop played; the check above keeps the minus one
        // from wrapping. A plan of 500 frames quits at 700.
        quit.frame = plans[std::min(plans.size(), content.levels.size()) - 1].frames + kGameEndQuitFrames;
        quit.kind = TouchScriptEvent::Kind::Quit;
        script.events.push_back(quit);
    }
    return "# The whole game from the title at --screen 640x1136 --dt 0.02, written by\n"
           "# korva-levels touches: Play, the menu's level-1 button, then each level's\n"
           "# plan after its load (the levels chain through NextLevel), and the quit\n"
           "# a few seconds after the last level completes.\n" +
           FormatTouchScript(script);
}
