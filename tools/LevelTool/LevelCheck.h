#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "tools/LevelTool/LevelGrid.h"
#include "tools/LevelTool/LevelSimulation.h"
#include "tools/LevelTool/StringsFile.h"

// The content rules of korva-levels check. Each rule adds one line per fault
// to `problems`, naming the file.

constexpr int32_t kGameLevelCount = 56;
constexpr int32_t kLevelsPerPage = 8;
constexpr int32_t kGameLanguageCount = 11;

struct CheckedLevel
{
    std::string file;
    LevelGrid grid;
    LevelSolution solution;
    int32_t tightTaps = 0;
    // Taps + pickups + one-frame tap windows.
    int32_t score = 0;
};

// Solves the level and scores it.
CheckedLevel CheckLevel(const std::string& file, const LevelGrid& grid);

// The rules of one level: a closed border, at least one pickup, solvable with
// a plan of at most 60 s, `last` only in the last of levelCount levels and
// there, the achievement the README lists for its number (or none).
void LintLevel(const CheckedLevel& level, int32_t levelCount, const std::map<int32_t, std::string>& achievements,
               std::vector<std::string>& problems);
// Levels 1 to N in order, each number that of its place; level 1 needs no
// tap; each page of eight has a higher mean score than the page before.
void LintLevelSet(const std::vector<CheckedLevel>& levels, std::vector<std::string>& problems);
// 11 language labels, each non-empty; every localized text has a non-empty
// string for each language, in the languages' order.
void LintStrings(const StringsFile& strings, const std::string& file, std::vector<std::string>& problems);

// The README's achievement lines: "- achievement `ID`: level N".
bool ReadAchievementList(const std::string& readme, std::map<int32_t, std::string>& out, std::string& error);

// "level N: solvable, T taps, F frames, plan F1 F2 ..." or
// "level N: not solvable within S s".
std::string DescribeSolution(const LevelGrid& grid, const LevelSolution& solution);

// The program: solve, check, art, --help, --version. Exit 0 on success, 1 on a
// failed command, 2 on a usage error.
int RunLevelTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
