#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Math/Vector2.h"

// One level of the game as a text grid, and the world layout the scenes and
// the solver both take from it (one function each, so the two never differ):
//
//   level 3
//   size 7 9
//   cell 0.6            optional, world units (default 0.6)
//   achievement ID      optional, granted on completion
//   last                optional, the last level (isLastLevel)
//   grid
//   #######
//   #..o..#             '#' obstacle, 'o' pickup, '.' empty,
//   #.>...#             '>' '^' '<' 'v' the piece's start, heading 0, 90, 180, 270
//   #######
//   end
//
// Outside the grid a '#' starts a comment; a grid row is its first word, and a
// '#' after white space comments the rest of the row.

constexpr float kLevelDefaultCell = 0.6f;
// Limits on a file's values, so no input makes the tools allocate or search
// without bound.
constexpr int32_t kLevelMaxNumber = 999;
constexpr int32_t kLevelMaxSide = 64;
constexpr int32_t kLevelMaxPickups = 64;
constexpr float kLevelMinCell = 0.01f;
constexpr float kLevelMaxCell = 10.0f;

struct LevelGrid
{
    int32_t number = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    float cell = kLevelDefaultCell;
    std::string achievement;
    bool last = false;
    // Rows top to bottom, each `columns` cells.
    std::vector<std::string> cells;
    int32_t startColumn = -1;
    int32_t startRow = -1;
    // Degrees about z: 0 faces +x, 90 faces +y.
    int32_t startAngle = 0;

    char At(int32_t column, int32_t row) const { return cells[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    int32_t CountPickups() const;
};

// False with "<file>:<line>:<column>: expected <what>, found '<c>'" (or
// "found end of line" / "found end of file" where no character stands).
bool ParseLevelGrid(std::string_view text, const std::string& file, LevelGrid& out, std::string& error);
bool ReadLevelGrid(const std::string& path, LevelGrid& out, std::string& error);
// The text form ParseLevelGrid reads back to the same grid.
std::string WriteLevelGrid(const LevelGrid& grid);

// ---- world layout ------------------------------------------------------------------------
//
// Cell (column, row) is centred at (column × cell, (rows − 1 − row) × cell):
// the bottom left cell at the origin, y up. Every box is a root object's box
// collider with offset 0 and unit scale, so its world box is centre ± size / 2.

struct LevelBox
{
    Vector2f centre;
    Vector2f size;
};

Vector2f LevelCellCentre(const LevelGrid& grid, int32_t column, int32_t row);
// One box per horizontal run of obstacle cells, rows top to bottom, runs left
// to right.
std::vector<LevelBox> LevelObstacleRuns(const LevelGrid& grid);
// One half-cell box per pickup, in reading order.
std::vector<LevelBox> LevelPickupBoxes(const LevelGrid& grid);
// The piece: a half-cell box on the start cell; its start rotation is
// LevelStartRotation (LevelSimulation.h).
LevelBox LevelPieceBox(const LevelGrid& grid);
