/*
 * Runs the korva-levels commands and the checks behind them. RunLevelTool validates the arguments
 * and hands over to one Run function, which returns the exit code: 0, 1 for a failure, 2 for wrong
 * usage. CheckLevel solves and scores one level; the Lint functions take such results, or the
 * parsed strings, and append messages to a shared problem list instead of stopping, so RunCheck
 * can report many faults in one run. The other commands end at their first error. Results go to
 * out and error messages to err.
 */
#include "tools/LevelTool/LevelCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "tools/LevelTool/GameScenes.h"
#include "tools/LevelTool/LevelArt.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
constexpr int kLevelExitFailed = 1;
constexpr int kLevelExitUsage = 2;

// The numbers in this text (120 s, 56 levels, 58 scenes) are typed out, not taken from constants
// such as kGameLevelCount, so a change there has to be repeated here.
void PrintLevelHelp(std::ostream& out)
{
    out << "Usage: korva-levels solve <level file>\n"
           "       korva-levels check <content folder>\n"
           "       korva-levels scenes <content folder> <description>\n"
           "       korva-levels touches <content folder>\n"
           "       korva-levels art <folder>\n"
           "       korva-levels --help | --version\n"
           "\n"
           "solve   finds the fewest taps that complete a level within 120 s of game time\n"
           "        (one 0.02 s fixed step per frame, 3 units a second, a tap turns the\n"
           "        piece left by 90 degrees; two taps are at least two frames apart) and\n"
           "        prints \"level N: solvable, T taps, F frames, plan F1 F2 ...\" (the frames\n"
           "        of the taps, frame 1 being the level's first) or exits 1 with\n"
           "        \"level N: not solvable within 120 s\".\n"
           "check   checks <folder>/Levels/level01.txt to level56.txt, the achievements\n"
           "        listed in <folder>/README.md and <folder>/strings.txt: one line per\n"
           "        level, then \"56 levels, all solvable; difficulty rising\"; each fault\n"
           "        on standard error and exit 1.\n"
           "scenes  writes the korva-data description of the game's 58 scenes: \"Title\"\n"
           "        (build index 0), \"Menu\", then \"Level1\" to \"Level56\".\n"
           "touches prints the touches file that plays the whole game from the title\n"
           "        (korva-player-play --screen 640x1136 --dt 0.02 --touches <file>).\n"
           "art     writes the game's images (PNG) and sounds (16-bit mono 44.1 kHz WAV).\n"
           "\n"
           "A level file, by example:\n"
           "\n"
           "  # level 2: one left turn\n"
           "  level 2\n"
           "  size 7 6            columns, rows\n"
           "  cell 0.6            optional: the cell's side in world units (default 0.6)\n"
           "  achievement achievement_level_8\n"
           "                      optional: granted when the level is completed (the\n"
           "                      game's are achievement_level_N for N = 8, 16, ..., 56)\n"
           "  last                optional: only in the last level\n"
           "  grid\n"
           "  #######\n"
           "  #....o#             '#' obstacle, 'o' pickup, '.' empty\n"
           "  #.....#\n"
           "  #.....#\n"
           "  #>....#             '>' '^' '<' 'v': the piece's start, facing right, up,\n"
           "  #######             left or down\n"
           "  end\n"
           "\n"
           "Rows run top to bottom, each exactly as wide as the size says; a '#' after\n"
           "white space comments out the rest of a row, and outside the grid a '#'\n"
           "starts a comment. The piece and each pickup are half a cell; an obstacle\n"
           "fills its cell. A mistake names its place, as in\n"
           "  level02.txt:9:4: expected a cell ('#', 'o', '.', '>', '^', '<' or 'v'), found 'x'\n";
}

// Returns the usage exit code, so a caller can report and leave in one return statement.
int LevelUsageError(std::ostream& err, const std::string& message)
{
    err << "korva-levels: " << message
        << "\nUsage: korva-levels solve <level> | check <content folder> | scenes <content folder> <description> | touches <content "
           "folder> "
           "| art <folder> | --help\n";
    return kLevelExitUsage;
}

// Walks the first and last row, then the first and last column. Only '#' counts, so a pickup or
// the piece's start on the edge opens the border too.
bool BorderClosed(const LevelGrid& grid)
{
    for (int32_t column = 0; column < grid.columns; ++column)
    {
        if (grid.At(column, 0) != '#' || grid.At(column, grid.rows - 1) != '#')
            return false;
    }
    for (int32_t row = 0; row < grid.rows; ++row)
    {
        if (grid.At(0, row) != '#' || grid.At(grid.columns - 1, row) != '#')
            return false;
    }
    return true;
}

int RunSolve(const std::string& path, std::ostream& out, std::ostream& err)
{
    LevelGrid grid;
    std::string error;
    if (!ReadLevelGrid(path, grid, error))
    {
        err << error << "\n";
        return kLevelExitFailed;
    }
    // An unsolvable level is an answer here, not a read error: its line goes to out, yet the exit
    // code is still 1.
    const LevelSolution solution = SolveLevel(LevelWorld(grid));
    out << DescribeSolution(grid, solution) << "\n";
    return solution.solvable ? 0 : kLevelExitFailed;
}

int RunCheck(const std::string& folder, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> problems;
    // ReadAchievementList fills this up to the first bad line. After a failure the levels listed
    // later count as having no achievement, so LintLevel may add mismatches to the README's own
    // fault.
    std::map<int32_t, std::string> achievements;
    std::string error;
    if (!ReadAchievementList(folder + "/README.md", achievements, error))
        problems.push_back(error);

    // The folder listing finds files too many, the reading loop further down finds files missing;
    // neither shows both. If the folder cannot be opened, the iterator is already at its end, so
    // the loop is skipped and code is reported after it.
    std::set<std::string> expected;
    for (int32_t number = 1; number <= kGameLevelCount; ++number)
        expected.insert(LevelFileName(number));
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/Levels", code))
    {
        const std::string name = entry.path().filename().string();
        if (expected.count(name) == 0)
            problems.push_back(folder + "/Levels/" + name + ": not a level of the game (level01.txt to level56.txt)");
    }
    if (code)
        problems.push_back(folder + "/Levels: cannot be listed (" + code.message() + ")");

    std::vector<CheckedLevel> levels;
    bool allRead = true;
    for (int32_t number = 1; number <= kGameLevelCount; ++number)
    {
        const std::string path = folder + "/Levels/" + LevelFileName(number);
        LevelGrid grid;
        if (!ReadLevelGrid(path, grid, error))
        {
            problems.push_back(error);
            allRead = false;
            continue;
        }
        // Each readable level gets its line on out even when the check fails in the end. The score
        // is added only for a solvable level, since CheckLevel computes none otherwise.
        levels.push_back(CheckLevel(path, grid));
        const CheckedLevel& level = levels.back();
        out << DescribeSolution(level.grid, level.solution);
        if (level.solution.solvable)
            out << "; score " << level.score;
        out << "\n";
        LintLevel(level, kGameLevelCount, achievements, problems);
    }
    // LintLevelSet takes a level's place in the list as its number. With level05.txt unreadable,
    // level 6 would sit at index 4 and be reported as misnumbered, like those after it, and the
    // pages would shift.
    if (allRead)
        LintLevelSet(levels, problems);

    StringsFile strings;
    const std::string stringsPath = folder + "/strings.txt";
    if (ReadStringsFile(stringsPath, strings, error))
        LintStrings(strings, stringsPath, problems);
    else
        problems.push_back(error);

    if (!problems.empty())
    {
        for (const std::string& problem : problems)
            err << problem << "\n";
        err << "korva-levels: check failed: " << problems.size() << (problems.size() == 1 ? " fault" : " faults") << "\n";
        return kLevelExitFailed;
    }
    // Reached only with no fault collected, so the fixed words hold: LintLevel reports an
    // unsolvable level and LintLevelSet a page whose mean does not rise.
    out << kGameLevelCount << " levels, all solvable; difficulty rising\n";
    return 0;
}

int RunScenes(const std::string& folder, const std::string& path, std::ostream& out, std::ostream& err)
{
    GameContent content;
    std::string error;
    std::string description;
    // The clips' WAV files go into "art" beside the description, named by
    // their absolute paths so that a copy of the description builds too.
    std::error_code code;
    // For the description out/game.txt, run in /work, this is /work/out/art. lexically_normal
    // removes parts such as ".." from the text alone, without asking the file system.
    const std::string soundFolder =
        (std::filesystem::absolute(std::filesystem::path(path), code).parent_path() / "art").lexically_normal().string();
    std::vector<std::string> written;
    // Runs left to right up to the first failure, so error holds that step's reason and no art is
    // written when the content cannot be read. Art already written stays if WriteGameScenes fails.
    if (!ReadGameContent(folder, content, error) || !WriteArt(soundFolder, written, error) ||
        !WriteGameScenes(content, description, error, soundFolder))
    {
        err << error << "\n";
        return kLevelExitFailed;
    }
    // Opened only now that the whole description is in memory, so a failure above leaves an
    // existing file as it was.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << description;
    file.close();
    if (!file)
    {
        err << "korva-levels: " << path << ": cannot be written\n";
        return kLevelExitFailed;
    }
    out << "Wrote the " << kGameSceneCount << " scenes into " << path << "\n";
    return 0;
}

int RunTouches(const std::string& folder, std::ostream& out, std::ostream& err)
{
    GameContent content;
    std::string error;
    if (!ReadGameContent(folder, content, error))
    {
        err << error << "\n";
        return kLevelExitFailed;
    }
    // One plan per level, at the level's own index in content.levels. The first unsolvable level
    // ends the command before anything goes to out, since the touches have to play the whole game.
    std::vector<LevelSolution> plans;
    for (const LevelGrid& grid : content.levels)
    {
        plans.push_back(SolveLevel(LevelWorld(grid)));
        if (!plans.back().solvable)
        {
            err << folder << "/Levels/" << LevelFileName(grid.number) << ": " << DescribeSolution(grid, plans.back()) << "\n";
            return kLevelExitFailed;
        }
    }
    out << WriteGameTouches(content, plans);
    return 0;
}

int RunArt(const std::string& folder, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> written;
    std::string error;
    const bool ok = WriteArt(folder, written, error);
    // Printed before ok is tested, because files written before a failure stay in the folder and
    // belong in the report.
    for (const std::string& line : written)
        out << line << "\n";
    if (!ok)
    {
        err << "korva-levels: " << error << "\n";
        return kLevelExitFailed;
    }
    // Each line stands for a file except the "sprite " lines, which list rectangles inside
    // atlas.png. A full run gives 25 lines, for 10 images, 7 sprites and 8 sounds, so 18 files.
    const size_t files = static_cast<size_t>(
        std::count_if(written.begin(), written.end(), [](const std::string& line) { return line.rfind("sprite ", 0) != 0; }));
    out << "Wrote " << files << " files into " << folder << "\n";
    return 0;
}
} // namespace

// The world is built once and serves both the search and CountTightTaps, which needs the plan
// found. The score adds three counts: 3 taps, 2 pickups and 1 tight tap give 6. Without a plan,
// tightTaps and score keep their initial values.
CheckedLevel CheckLevel(const std::string& file, const LevelGrid& grid)
{
    CheckedLevel level;
    level.file = file;
    level.grid = grid;
    const LevelWorld world(grid);
    level.solution = SolveLevel(world);
    if (level.solution.solvable)
    {
        level.tightTaps = CountTightTaps(world, level.solution.taps);
        level.score = static_cast<int32_t>(level.solution.taps.size()) + grid.CountPickups() + level.tightTaps;
    }
    return level;
}

// Adds a message for each broken rule and goes on, so one level can appear several times in
// problems.
void LintLevel(const CheckedLevel& level, int32_t levelCount, const std::map<int32_t, std::string>& achievements,
               std::vector<std::string>& problems)
{
    const LevelGrid& grid = level.grid;
    const std::string& file = level.file;
    if (!BorderClosed(grid))
        problems.push_back(file + ": the border is not closed (every edge cell must be '#')");
    if (grid.CountPickups() == 0)
        problems.push_back(file + ": no pickup (the level could never complete)");
    // Two limits apply: the search ends at kLevelSolveFrames, and a plan that exists must also
    // keep to kLevelPlanFrames. solution.stopped marks a search cut off by its state limit, where
    // a plan might still exist. The 60 s in the second message is typed out and belongs to
    // kLevelPlanFrames.
    if (!level.solution.solvable)
        problems.push_back(file + ": not solvable within " + std::to_string(kLevelSolveFrames / kLevelFramesPerSecond) + " s" +
                           (level.solution.stopped ? " (the search stopped at " + std::to_string(kLevelMaxSearchStates) + " states)" : ""));
    else if (level.solution.frames > kLevelPlanFrames)
        problems.push_back(file + ": the plan takes " + std::to_string(level.solution.frames) + " frames, more than 60 s (" +
                           std::to_string(kLevelPlanFrames) + " frames)");
    if (grid.last && grid.number != levelCount)
        problems.push_back(file + ": 'last' in level " + std::to_string(grid.number) + ", only level " + std::to_string(levelCount) +
                           " is the last");
    if (!grid.last && grid.number == levelCount)
        problems.push_back(file + ": the last level needs 'last'");
    const auto listed = achievements.find(grid.number);
    // A level not in the list wants an empty string, so one comparison covers three cases: listed
    // but not set, set but not listed, and two different IDs.
    const std::string wanted = listed != achievements.end() ? listed->second : std::string();
    if (grid.achievement != wanted)
        problems.push_back(file + ": achievement '" + grid.achievement + "', the README lists " +
                           (wanted.empty() ? std::string("none") : "'" + wanted + "'") + " for level " + std::to_string(grid.number));
}

void LintLevelSet(const std::vector<CheckedLevel>& levels, std::vector<std::string>& problems)
{
    for (size_t i = 0; i < levels.size(); ++i)
    {
        if (levels[i].grid.number != static_cast<int32_t>(i) + 1)
            problems.push_back(levels[i].file + ": says level " + std::to_string(levels[i].grid.number) + ", expected level " +
                               std::to_string(i + 1));
    }
    // Level 1 has to complete without a tap. If it is unsolvable, LintLevel has the say and its
    // taps are not looked at.
    if (!levels.empty() && levels[0].solution.solvable && !levels[0].solution.taps.empty())
        problems.push_back(levels[0].file + ": level 1 needs " + std::to_string(levels[0].solution.taps.size()) + " taps, expected none");
    double previous = -1.0;
    for (size_t first = 0; first < levels.size(); first += kLevelsPerPage)
    {
        const size_t end = std::min(levels.size(), first + kLevelsPerPage);
        int32_t sum = 0;
        for (size_t i = first; i < end; ++i)
            sum += levels[i].score;
        const double mean = static_cast<double>(sum) / static_cast<double>(end - first);
        const int32_t page = static_cast<int32_t>(first / kLevelsPerPage) + 1;
        // Equal means are a fault too. previous moves on even after a fault, so each page is
        // compared with the one directly before it: means of 5.0, 4.0 and 4.5 report page 2 only.
        if (first > 0 && !(mean > previous))
        {
            char text[160];
            snprintf(text, sizeof(text), "page %d (levels %zu to %zu): mean score %.3f, not above page %d's %.3f", page, first + 1, end,
                     mean, page - 1, previous);
            problems.push_back(text);
        }
        previous = mean;
    }
}

void LintStrings(const StringsFile& strings, const std::string& file, std::vector<std::string>& problems)
{
    if (static_cast<int32_t>(strings.languages.size()) != kGameLanguageCount)
        problems.push_back(file + ": " + std::to_string(strings.languages.size()) + " language labels, expected " +
                           std::to_string(kGameLanguageCount));
    for (const StringsLanguage& language : strings.languages)
    {
        if (language.label.empty())
            problems.push_back(file + ":" + std::to_string(language.line) + ": language '" + language.code + "' has an empty label");
    }
    for (const StringsText& text : strings.texts)
    {
        const std::string where = file + ":" + std::to_string(text.line) + ": text '" + text.key + "'";
        if (text.entries.size() != strings.languages.size())
            problems.push_back(where + " has " + std::to_string(text.entries.size()) + " strings, expected " +
                               std::to_string(strings.languages.size()));
        for (size_t i = 0; i < text.entries.size(); ++i)
        {
            const StringsEntry& entry = text.entries[i];
            // Compared by position; the index test covers texts with more entries than there are
            // languages. With languages en, de, fr and entries en, fr, the text gets a count fault
            // and 'fr' is reported where 'de' was expected.
            if (i < strings.languages.size() && entry.code != strings.languages[i].code)
                problems.push_back(file + ":" + std::to_string(entry.line) + ": '" + entry.code + "' out of order, expected '" +
                                   strings.languages[i].code + "'");
            if (entry.text.empty())
                problems.push_back(file + ":" + std::to_string(entry.line) + ": text '" + text.key + "' is empty in '" + entry.code + "'");
        }
    }
}

// Looks only at lines that start with the prefix, so other README text is passed over, and a file
// without such lines gives true with nothing added. out is not cleared first: a level it already
// holds counts as listed twice.
bool ReadAchievementList(const std::string& readme, std::map<int32_t, std::string>& out, std::string& error)
{
    std::ifstream in(readme);
    if (!in)
    {
        error = readme + ": cannot be read";
        return false;
    }
    std::string line;
    int32_t number = 0;
    const std::string prefix = "- achievement `";
    while (std::getline(in, line))
    {
        ++number;
        if (line.rfind(prefix, 0) != 0)
            continue;
        // For the ID achievement_level_8 at level 8, the ID starts at offset 15, close is 34 and
        // the number begins at 43, nine characters on, the length of the text searched for. atoi
        // gives 0 when no digits follow, which the range test below refuses.
        const size_t close = line.find("`: level ", prefix.size());
        int32_t level = 0;
        if (close != std::string::npos)
            level = std::atoi(line.c_str() + close + 9);
        if (close == std::string::npos || close == prefix.size() || level < 1 || level > kLevelMaxNumber || out.count(level) != 0)
        {
            error = readme + ":" + std::to_string(number) + ": expected \"- achievement `ID`: level N\" with a level listed once";
            return false;
        }
        out[level] = line.substr(prefix.size(), close - prefix.size());
    }
    return true;
}

// Shared by solve, check and touches. It ends without a line break so that RunCheck can append the
// score. A level completed without a tap ends in the bare word "plan".
std::string DescribeSolution(const LevelGrid& grid, const LevelSolution& solution)
{
    std::ostringstream text;
    text << "level " << grid.number << ": ";
    if (!solution.solvable)
    {
        text << "not solvable within " << kLevelSolveFrames / kLevelFramesPerSecond << " s";
        if (solution.stopped)
            text << " (the search stopped at " << kLevelMaxSearchStates << " states)";
        return text.str();
    }
    text << "solvable, " << solution.taps.size() << " taps, " << solution.frames << " frames, plan";
    for (const int32_t frame : solution.taps)
        text << " " << frame;
    return text.str();
}

int RunLevelTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.empty())
        return LevelUsageError(err, "no command given");
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help")
    {
        if (arguments.size() > 1)
            return LevelUsageError(err, "--help takes no arguments");
        PrintLevelHelp(out);
        return 0;
    }
    if (command == "--version")
    {
        if (arguments.size() > 1)
            return LevelUsageError(err, "--version takes no arguments");
        out << GetToolVersionLine("korva-levels") << "\n";
        return 0;
    }
    // Handled ahead of the shared count test below, as it is the one command that takes two
    // arguments.
    if (command == "scenes")
    {
        if (arguments.size() != 3)
            return LevelUsageError(err, "scenes needs a content folder and a description path");
        return RunScenes(arguments[1], arguments[2], out, err);
    }
    // Tested before the argument count, so a mistyped command is called unknown whatever follows
    // it. A new one-argument command has to be added both here and to the dispatch below, whose
    // last line runs art for whatever is left.
    if (command != "solve" && command != "check" && command != "touches" && command != "art")
        return LevelUsageError(err, "unknown command '" + command + "'");
    if (arguments.size() != 2)
        return LevelUsageError(err, command + " needs one " + (command == "solve" ? "level file" : "folder"));
    if (command == "touches")
        return RunTouches(arguments[1], out, err);
    if (command == "solve")
        return RunSolve(arguments[1], out, err);
    if (command == "check")
        return RunCheck(arguments[1], out, err);
    return RunArt(arguments[1], out, err);
}
