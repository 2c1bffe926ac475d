#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "tools/LevelTool/LevelGrid.h"
#include "tools/LevelTool/LevelSimulation.h"
#include "tools/LevelTool/StringsFile.h"

// The game's 58 scenes as a korva-data description, and the one touches file
// that plays the whole game through them. Both take the places of the
// cameras and buttons from the layout functions below, so a tap lands where
// the scene put its button.

constexpr int32_t kGameSceneCount = 58;
// The screen the touches are laid out for (korva-player-play --screen).
constexpr float kGameScreenWidth = 640.0f;
constexpr float kGameScreenHeight = 1136.0f;

// The content folder: Levels/level01.txt to level56.txt and strings.txt.
struct GameContent
{
    std::vector<LevelGrid> levels;
    StringsFile strings;
};

// "levelNN.txt" of level number.
std::string LevelFileName(int32_t number);
// Every level in order and the strings; false with the first fault.
bool ReadGameContent(const std::string& folder, GameContent& out, std::string& error);

// ---- layout ------------------------------------------------------------------------------

// A camera as the scene stores it, with its CameraFit's design area.
struct FittedCamera
{
    Vector3f position;
    float designWidth = 0.0f;
    float designHeight = 0.0f;
};

// Where CameraFit's Awake leaves the camera on a screen, in its float order:
// size = width / screen width × screen height × 0.5, moved down by
// height × 0.5 − size.
struct CameraView
{
    Vector3f position;
    float orthographicSize = 0.0f;
};
CameraView FitCamera(const FittedCamera& camera, float screenWidth, float screenHeight);
// The screen pixel (from the bottom left) an orthographic view shows a world
// point at.
Vector2f CameraWorldToScreen(const CameraView& view, const Vector2f& world, float screenWidth, float screenHeight);

FittedCamera TitleCamera();
FittedCamera MenuCamera();
// Sized to the grid: the grid, a one-cell margin and the HUD band above it
// fit a portrait screen of kGameScreenWidth x kGameScreenHeight.
FittedCamera LevelCamera(const LevelGrid& grid);

// World centres of what the touches press.
Vector2f TitlePlayButtonCentre();
// Level buttons sit at the same place on each of the seven pages.
Vector2f MenuLevelButtonCentre(int32_t level);
// Where a level's taps go: the empty margin below the grid, clear of every
// collider (a tap on the HUD's menu button would leave the level).
Vector2f LevelTapPoint(const LevelGrid& grid);

// ---- the description ---------------------------------------------------------------------

// The korva-data description of the 58 scenes in build order: "Title"
// (level0), "Menu", then "Level1" to "Level56". False when a text the scenes
// show is missing from the strings. With a sound folder (where `art` wrote its
// WAV files) each clip names its file there; without, it lists the settings
// the file's header gives and has no sound.
bool WriteGameScenes(const GameContent& content, std::string& description, std::string& error, const std::string& soundFolder = {});

// ---- the touches ---------------------------------------------------------------------------

// The frames of the touches: Play once the title's animation shows it, the
// level-1 button a few frames into the menu.
constexpr int32_t kTitlePlayFrame = 360;
constexpr int32_t kMenuLevelFrame = 10;
// The run quits this many frames after the last level completes: past the
// 1.2-second wait before the game's end screen, which then shows a while.
constexpr int32_t kGameEndQuitFrames = 200;

// The touches file that plays the game from the title: Play, the menu's
// level-1 button, then after each "LevelN" load the taps of its plan (the
// levels chain through NextLevel), and "quit" kGameEndQuitFrames after the
// last level completes. plans[i] is level i + 1's solution.
std::string WriteGameTouches(const GameContent& content, const std::vector<LevelSolution>& plans);
