// The level grid format, the solver at the fixed step, the content checks,
// the scenes and touches and the art, on small grids whose answers are known
// by hand, and on the game's own content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "Classes/Player/TouchScript.h"
#include "Platform/EAGL/PNGImage.h"
#include "tools/DataTool/DataTool.h"
#include "tools/LevelTool/GameScenes.h"
#include "tools/LevelTool/LevelArt.h"
#include "tools/LevelTool/LevelCheck.h"
#include "tools/LevelTool/LevelGrid.h"
#include "tools/LevelTool/LevelSimulation.h"
#include "tools/LevelTool/StringsFile.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Failure is recorded with EXPECT, not ASSERT, because a function that returns a value cannot use
// gtest's fatal assertions. After a parse error the caller therefore carries on with whatever the
// grid holds, and the first message in the log, with the parser's own error, is the one to read.
LevelGrid Parsed(const std::string& text)
{
    LevelGrid grid;
    std::string error;
    EXPECT_TRUE(ParseLevelGrid(text, "test.txt", grid, error)) << error;
    return grid;
}

std::string Level(int number, int columns, int rows, const std::string& rowsText, const std::string& extra = "")
{
    return "level " + std::to_string(number) + "\nsize " + std::to_string(columns) + " " + std::to_string(rows) + "\n" + extra + "grid\n" +
           rowsText + "end\n";
}

// ---- the grid format ------------------------------------------------------------------

TEST(level_content, GridFaultsNameLineColumnAndWhatWasExpected)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"two starts", Level(1, 5, 3, "#####\n#>.<#\n#####\n"), "test.txt:5:4: expected one start, found '<'"},
        {"missing end", "level 1\nsize 5 3\ngrid\n#####\n#>.o#\n#####\n", "test.txt:7:1: expected 'end', found end of file"},
        {"short row", Level(1, 5, 3, "#####\n#>o#\n#####\n"), "test.txt:5:5: expected 5 cells, found end of line"},
        {"long row", Level(1, 5, 3, "#####\n#>.o.#\n#####\n"), "test.txt:5:6: expected 5 cells, found '#'"},
        {"unknown cell", Level(1, 5, 3, "#####\n#>x.#\n#####\n"),
         "test.txt:5:3: expected a cell ('#', 'o', '.', '>', '^', '<' or 'v'), found 'x'"},
        {"unknown byte", Level(1, 5, 3, "#####\n#>\x01o#\n#####\n"),
         "test.txt:5:3: expected a cell ('#', 'o', '.', '>', '^', '<' or 'v'), found '\\x01'"},
        {"too few rows", Level(1, 5, 4, "#####\n#>.o#\n#####\n"), "test.txt:7:1: expected 4 rows, found 'e'"},
        {"too many rows", Level(1, 5, 3, "#####\n#>.o#\n#####\n#####\n"), "test.txt:7:1: expected 'end', found '#'"},
        {"no start", Level(1, 5, 3, "#####\n#..o#\n#####\n"), "test.txt:7:1: expected a start ('>', '^', '<' or 'v'), found 'e'"},
        {"no size", "level 1\ngrid\n", "test.txt:2:1: expected a 'size' line before 'grid', found 'g'"},
        {"bad number", "level x1\n", "test.txt:1:7: expected a level number from 1 to 999, found 'x'"},
        {"huge side", "level 1\nsize 5 99999999999\n", "test.txt:2:8: expected a side from 3 to 64, found '9'"},
        {"tiny cell", "level 1\ncell 0.001\n", "test.txt:2:6: expected a cell size from 0.01 to 10, found '0'"},
        {"unknown keyword", "level 1\nsise 5 3\n",
         "test.txt:2:1: expected 'level', 'size', 'cell', 'achievement', 'last' or 'grid', found 's'"},
        {"text after the end", Level(1, 5, 3, "#####\n#>.o#\n#####\n") + "more\n", "test.txt:8:1: expected the end of the file, found 'm'"},
    };
    for (const Case& c : cases)
    {
        LevelGrid grid;
        std::string error;
        // The parser stops at its first fault, so one error string is compared whole. Changing the
        // wording or the position of a message means changing the row here as well.
        EXPECT_FALSE(ParseLevelGrid(c.text, "test.txt", grid, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(level_content, GridReadsCommentsOptionsAndWritesBackTheSameGrid)
{
    // '#' is both the wall cell and the comment sign. Within the grid the row "  #^.o#   # the
    // corridor" must yield the five cells and drop only what follows the blanks, and an empty line
    // between rows must not count as a row.
    const LevelGrid grid = Parsed("# a comment\nlevel 7   # the number\nsize 5 3\ncell 0.5\nachievement a.b-c_1\nlast\ngrid\n#####\n"
                                  "  #^.o#   # the corridor\n\n#####\nend\n# done\n");
    EXPECT_EQ(grid.number, 7);
    EXPECT_EQ(grid.cell, 0.5f);
    EXPECT_EQ(grid.achievement, "a.b-c_1");
    EXPECT_TRUE(grid.last);
    EXPECT_EQ(grid.cells, (std::vector<std::string>{"#####", "#^.o#", "#####"}));
    EXPECT_EQ(grid.startColumn, 1);
    EXPECT_EQ(grid.startRow, 1);
    // '^' faces up, which is 90 degrees counted anticlockwise from '>' at 0; '<' is 180 and 'v'
    // 270.
    EXPECT_EQ(grid.startAngle, 90);
    // Writing and parsing again need not give back the same text, since comments and blanks are
    // lost, but must give the same grid. The text written is itself fed to the parser, so the
    // writer has to stay within the format the parser accepts.
    const LevelGrid again = Parsed(WriteLevelGrid(grid));
    EXPECT_EQ(again.cells, grid.cells);
    EXPECT_EQ(again.cell, grid.cell);
    EXPECT_EQ(again.achievement, grid.achievement);
    // Without a 'cell' line the default size applies. This grid has no pickup and still parses: a
    // missing pickup is a fault of the level rules, not of the format.
    EXPECT_EQ(Parsed(Level(1, 3, 3, "###\n#>#\n###\n")).cell, kLevelDefaultCell);
}

TEST(level_content, LayoutGivesOneBoxPerObstacleRunAndHalfCellPickups)
{
    const LevelGrid grid = Parsed(Level(1, 5, 3, "#####\n#>#o#\n#####\n"));
    const std::vector<LevelBox> runs = LevelObstacleRuns(grid);
    // One run comes from the top row, three from the middle row and one from the bottom row. The
    // order matters to the indices below: rows go from the top down, and cells within a row from
    // left to right.
    ASSERT_EQ(runs.size(), 5u);
    // Top row: five cells from x 0 to 2.4, centred at 1.2, y 1.2.
    EXPECT_FLOAT_EQ(runs[0].centre.x, 1.2f);
    EXPECT_FLOAT_EQ(runs[0].centre.y, 1.2f);
    EXPECT_FLOAT_EQ(runs[0].size.x, 3.0f);
    EXPECT_FLOAT_EQ(runs[0].size.y, 0.6f);
    // The middle row's walls are three one-cell runs.
    EXPECT_FLOAT_EQ(runs[1].centre.x, 0.0f);
    EXPECT_FLOAT_EQ(runs[2].centre.x, 1.2f);
    EXPECT_FLOAT_EQ(runs[3].centre.x, 2.4f);
    const std::vector<LevelBox> pickups = LevelPickupBoxes(grid);
    // The pickup in column 3 of the middle row has its centre at 3 x 0.6 = 1.8 across and 1 x 0.6
    // = 0.6 up, because cell (0, 0) at the bottom left is centred on the origin. Pickup and piece
    // are half a cell wide, 0.3, while walls fill their cells.
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_FLOAT_EQ(pickups[0].centre.x, 1.8f);
    EXPECT_FLOAT_EQ(pickups[0].centre.y, 0.6f);
    EXPECT_FLOAT_EQ(pickups[0].size.x, 0.3f);
    EXPECT_FLOAT_EQ(LevelPieceBox(grid).size.y, 0.3f);
}

// ---- the piece's arithmetic -------------------------------------------------------------

TEST(level_content, TurnsReadTheAngleBackAndAddNinetyDegrees)
{
    // Each heading's start rotation reads back as its angle, and a tap adds 90.
    for (const int angle : {0, 90, 180, 270})
    {
        // The angle goes through a quaternion and back, so the comparison allows a thousandth of a
        // degree. The rotated right vector is the direction of travel and is held to a tighter
        // bound: for 90 degrees it must be (0, 1) within a millionth.
        const Quaternionf q = LevelStoredEulerRotation(Vector3f(0.0f, 0.0f, static_cast<float>(angle)));
        EXPECT_NEAR(LevelEulerAngles(q).z, static_cast<float>(angle), 1e-3f) << angle;
        const Vector3f right = LevelRotateVector(q, Vector3f(1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(right.x, std::cos(angle * 3.14159265f / 180.0f), 1e-6f) << angle;
        EXPECT_NEAR(right.y, std::sin(angle * 3.14159265f / 180.0f), 1e-6f) << angle;
    }
    // Angles a hair below 0 wrap once; 360 reads back as about 0.
    EXPECT_NEAR(LevelEulerAngles(LevelStoredEulerRotation(Vector3f(0.0f, 0.0f, -0.01f))).z, 359.99f, 1e-3f);
    EXPECT_NEAR(LevelEulerAngles(LevelStoredEulerRotation(Vector3f(0.0f, 0.0f, 360.0f))).z, 0.0f, 1e-3f);
    // The identity's right vector is exact, so a piece facing +x never drifts in y.
    EXPECT_EQ(LevelRotateVector(Quaternionf::identity(), Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(1.0f, 0.0f, 0.0f));
}

// ---- the solver -------------------------------------------------------------------------

TEST(level_content, SolverFindsTheKnownAnswersOfSmallGrids)
{
    // A frames value of 0 means the length is not compared with a fixed number; the replay still
    // has to end at the frame the solver reports. The field tight is the expected number of taps
    // that CountTightTaps finds to have no other workable frame.
    struct Case
    {
        const char* name;
        std::string text;
        bool solvable;
        std::vector<int32_t> taps;
        int32_t frames;
        int32_t tight;
    };
    // The 69 frames of "a right turn" can be traced: 37 moves left bring x from 3.0 to 0.78, the
    // tap turns the piece down for two moves to y 0.48, the next sends it right for two moves to x
    // 0.90, and the third points it up. From 0.48 to 2.10, where the front edge meets the pickup
    // at 2.25, are 27 moves, and the touch is reported one step later: 41 + 28 = 69.
    const Case cases[] = {
        // The piece's front edge (x + 0.15) reaches the pickup's back edge (1.65)
        // with the 15th move from x 0.6; the touch is reported in the 16th step.
        {"straight ahead", Level(1, 5, 3, "#####\n#>.o#\n#####\n"), true, {}, 16, 0},
        // Along the bottom row to the last column, then up to the pickup: the
        // turn fits the column from x 2.88 (frame 38; 2.82 clips the wall at
        // 2.7) to 3.12, and 26 steps up from y 0.6 reach the pickup's edge at 2.25.
        {"one left turn", Level(2, 7, 6, "#######\n#####o#\n#####.#\n#####.#\n#>....#\n#######\n"), true, {38}, 64, 0},
        // Facing left along the bottom row with the pickup above: a left turn
        // meets the wall below, so three taps two frames apart turn right; the
        // last two have no other frame (not nearer the tap before, and later the
        // piece would touch the bottom wall).
        {"a right turn", Level(3, 7, 6, "#######\n#o....#\n#.....#\n#.....#\n#....<#\n#######\n"), true, {37, 39, 41}, 69, 2},
        {"an unsolvable box", Level(4, 7, 5, "#######\n#...#o#\n#.>.###\n#...#.#\n#######\n"), false, {}, 0, 0},
        // Cells of 0.14: the corner's window is one step of 0.06 wide (x 0.56
        // after 7 steps; 0.50 and 0.62 clip a wall).
        {"a one-frame window", Level(5, 7, 5, "#######\n####o##\n####.##\n#>...##\n#######\n", "cell 0.14\n"), true, {7}, 0, 1},
    };
    for (const Case& c : cases)
    {
        const LevelWorld world(Parsed(c.text));
        const LevelSolution solution = SolveLevel(world);
        EXPECT_EQ(solution.solvable, c.solvable) << c.name;
        // A wrong verdict has already been recorded above. Without a plan there is nothing to
        // compare or replay, so the case ends here in both situations.
        if (!c.solvable || !solution.solvable)
            continue;
        EXPECT_EQ(solution.taps, c.taps) << c.name;
        if (c.frames > 0)
        {
            EXPECT_EQ(solution.frames, c.frames) << c.name;
        }
        int32_t end = 0;
        // The replay runs the found taps through the world again and so checks the search against
        // the simulation: the plan must complete the level, and at exactly the frame the solver
        // named. A solver that takes shortcuts the simulation does not would fail here even with
        // the expected taps.
        EXPECT_EQ(ReplayLevel(world, solution.taps, kLevelSolveFrames, end), LevelOutcome::kCompleted) << c.name;
        EXPECT_EQ(end, solution.frames) << c.name;
        EXPECT_EQ(CountTightTaps(world, solution.taps), c.tight) << c.name;
    }
}

TEST(level_content, ObstaclesFailAndTouchingEdgesDoNot)
{
    // In a one-cell corridor the half-cell piece touches no wall while it
    // runs; the wall ahead fails it. The world finds a touch on the pose
    // before the step's move, and its boxes are rounded by the polygon radius
    // (they touch within 0.02).
    const LevelWorld world(Parsed(Level(1, 5, 3, "#####\n#>..#\n#####\n")));
    int32_t end = 0;
    // An empty tap list lets the piece run straight ahead until something stops it. The limit
    // kLevelSolveFrames only has to be longer than the run to the wall.
    EXPECT_EQ(ReplayLevel(world, {}, kLevelSolveFrames, end), LevelOutcome::kFailed);
    // From x 0.6 the front edge passes the wall at 2.1 with the move of step
    // 23 (after 22 moves it is 0.03 short); the touch is reported in step 24.
    EXPECT_EQ(end, 24);
    std::vector<Vector3f> positions;
    // With a limit of three frames the run stops long before the wall, and its outcome is of no
    // interest. One position is stored for each step, taken after that step's move: the third is
    // 0.6 + 3 x 0.06 = 0.78. The y value is compared exactly, since moving along x must leave it
    // untouched.
    ReplayLevel(world, {}, 3, end, &positions);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_FLOAT_EQ(positions[2].x, 0.78f);
    EXPECT_EQ(positions[2].y, 0.6f);
}

// ---- the checks -------------------------------------------------------------------------

std::vector<std::string> LevelProblems(const std::string& text, int32_t count = 2, const std::map<int32_t, std::string>& achievements = {})
{
    std::vector<std::string> problems;
    LintLevel(CheckLevel("l.txt", Parsed(text)), count, achievements, problems);
    return problems;
}

TEST(level_content, LevelRulesNameTheFileAndTheFault)
{
    // The smallest level that completes without a tap; the cases that reuse it can fail only by
    // the number, option or achievement list they change.
    const std::string corridor = "#####\n#>.o#\n#####\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::map<int32_t, std::string> achievements;
        std::vector<std::string> problems;
    };
    // Problems add up rather than stop at the first: a level without a pickup is reported for that
    // and also as not solvable. The open border is reported alone, because the piece reaches the
    // pickup before it could leave through the gap. For the long plan, the front edge starts at
    // 3.75 and the pickup's edge is at 185.25, so 181.5 / 0.06 = 3025 moves are needed, plus one
    // step to report the touch.
    const Case cases[] = {
        {"a good level", Level(1, 5, 3, corridor), {}, {}},
        {"an open border", Level(1, 5, 3, "#####\n#>.o.\n#####\n"), {}, {"l.txt: the border is not closed (every edge cell must be '#')"}},
        {"no pickup",
         Level(1, 5, 3, "#####\n#>..#\n#####\n"),
         {},
         {"l.txt: no pickup (the level could never complete)", "l.txt: not solvable within 120 s"}},
        // 61 cells of 3 units: the pickup is reached after 3026 steps.
        {"a plan over 60 s",
         Level(1, 64, 3, std::string(64, '#') + "\n#>" + std::string(60, '.') + "o#\n" + std::string(64, '#') + "\n", "cell 3\n"),
         {},
         {"l.txt: the plan takes 3026 frames, more than 60 s (3000 frames)"}},
        {"last before the last level", Level(1, 5, 3, corridor, "last\n"), {}, {"l.txt: 'last' in level 1, only level 2 is the last"}},
        {"no last in the last level", Level(2, 5, 3, corridor), {}, {"l.txt: the last level needs 'last'"}},
        {"an achievement not listed",
         Level(1, 5, 3, corridor, "achievement x\n"),
         {},
         {"l.txt: achievement 'x', the README lists none for level 1"}},
        {"a listed achievement missing",
         Level(1, 5, 3, corridor),
         {{1, "page1"}},
         {"l.txt: achievement '', the README lists 'page1' for level 1"}},
        {"the listed achievement", Level(1, 5, 3, corridor, "achievement page1\n"), {{1, "page1"}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelProblems(c.text, 2, c.achievements), c.problems) << c.name;
}

TEST(level_content, LevelSetRulesWantOrderAFreeFirstLevelAndRisingPages)
{
    const LevelGrid corridor = Parsed(Level(1, 5, 3, "#####\n#>.o#\n#####\n"));
    // Builds levels straight from a list of scores, without running the solver: each shares the
    // corridor grid, is marked solvable and has no taps. Numbers default to 1, 2, 3 and so on, and
    // file names follow the position in the list, so a number that differs from its position shows
    // up in the message. A numbers list, when given, needs an entry for each score.
    const auto set = [&](const std::vector<int32_t>& scores, std::vector<int32_t> numbers = {})
    {
        std::vector<CheckedLevel> levels;
        for (size_t i = 0; i < scores.size(); ++i)
        {
            CheckedLevel level;
            level.file = "l" + std::to_string(i + 1) + ".txt";
            level.grid = corridor;
            level.grid.number = numbers.empty() ? static_cast<int32_t>(i) + 1 : numbers[i];
            level.solution.solvable = true;
            level.score = scores[i];
            levels.push_back(level);
        }
        return levels;
    };
    std::vector<std::string> problems;
    // Pages hold eight levels. The first has a mean of (1 + 7 x 2) / 8 = 1.875, the second 3, and
    // the single level of the third scores 4, so the means rise from page to page.
    LintLevelSet(set({1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4}), problems);
    EXPECT_TRUE(problems.empty());

    // Both pages add up to 15 and have the mean 1.875. Equal means are a fault: the score has to
    // rise strictly, although single levels within a page may go up and down.
    LintLevelSet(set({1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2}), problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"page 2 (levels 9 to 16): mean score 1.875, not above page 1's 1.875"}));

    // The rules append to the list they are given, so it has to be emptied between sets or the
    // earlier problems would be compared again.
    problems.clear();
    LintLevelSet(set({1, 2}, {1, 3}), problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"l2.txt: says level 3, expected level 2"}));

    problems.clear();
    std::vector<CheckedLevel> tapping = set({2});
    // One tap in level 1 is enough to break the rule that the first level completes by itself. The
    // score set above plays no part in it.
    tapping[0].solution.taps = {12};
    LintLevelSet(tapping, problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"l1.txt: level 1 needs 1 taps, expected none"}));
}

std::string Languages(int count)
{
    const char* codes[] = {"en", "fr", "de", "es", "it", "ja", "zh", "ko", "pt", "ms", "ru"};
    std::string text = "languages\n";
    for (int i = 0; i < count; ++i)
        text += std::string(codes[i]) + " Label " + codes[i] + "\n";
    return text + "end\n";
}

// Builds one text block with a string for each of the first count codes. The code named by
// emptyCode gets its line but no text after it, which is an empty string, not a missing one. The
// word has a letter outside ASCII, so these cases also take valid UTF-8 through the parser. The
// count is limited to eleven here too.
std::string Localized(const char* key, int count, const char* emptyCode = nullptr)
{
    const char* codes[] = {"en", "fr", "de", "es", "it", "ja", "zh", "ko", "pt", "ms", "ru"};
    std::string text = std::string("text ") + key + "\n";
    for (int i = 0; i < count; ++i)
        text += std::string(codes[i]) + (emptyCode != nullptr && std::string(emptyCode) == codes[i] ? "" : " Wörter") + "\n";
    return text + "end\n";
}

TEST(level_content, StringsRulesWantElevenLabelsAndElevenStringsPerText)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"complete", Languages(11) + "plain intro1 Ready?\n" + Localized("play", 11), {}},
        {"ten labels", Languages(10) + Localized("play", 10), {"s.txt: 10 language labels, expected 11"}},
        {"a missing string", Languages(11) + Localized("play", 10), {"s.txt:14: text 'play' has 10 strings, expected 11"}},
        {"an empty string", Languages(11) + Localized("play", 11, "ko"), {"s.txt:22: text 'play' is empty in 'ko'"}},
        {"an empty label", "languages\nen\nend\n", {"s.txt: 1 language labels, expected 11", "s.txt:2: language 'en' has an empty label"}},
        {"out of order",
         Languages(11) + "text play\nfr Jouer\nen Play\nend\n",
         {"s.txt:14: text 'play' has 2 strings, expected 11", "s.txt:15: 'fr' out of order, expected 'en'",
          "s.txt:16: 'en' out of order, expected 'fr'"}},
    };
    for (const Case& c : cases)
    {
        StringsFile strings;
        std::string error;
        // These files are well formed and must parse; what is wrong with them is the content,
        // which LintStrings finds. An ASSERT is used because linting a half-read file would only
        // add misleading failures.
        ASSERT_TRUE(ParseStringsFile(c.text, "s.txt", strings, error)) << c.name << ": " << error;
        std::vector<std::string> problems;
        LintStrings(strings, "s.txt", problems);
        EXPECT_EQ(problems, c.problems) << c.name;
    }
}

TEST(level_content, StringsFaultsNameLineAndColumn)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error;
    };
    // Faults here are in the form of the file, and the first one ends the parse. 'plain' and
    // 'text' share one set of keys, so "a" used by both is a repeat. In the broken UTF-8 case the
    // byte at column 8 opens a two-byte character, but the line ends before the second byte.
    const Case cases[] = {
        {"unknown code", Languages(2) + "text a\nxx Hi\nend\n", "s.txt:6:1: expected a code of the languages block, found 'x'"},
        {"missing end", Languages(2) + "text a\nen Hi\n", "s.txt:7:1: expected 'end' of the block of line 5, found end of file"},
        {"a key twice", Languages(1) + "plain a Hi\ntext a\n", "s.txt:5:6: expected a key not used before, found 'a'"},
        {"broken UTF-8", "languages\nen Fran\xc3\n", "s.txt:2:8: expected UTF-8 text, found '\\xc3'"},
        {"a text before the languages", "text a\n", "s.txt:1:1: expected the languages block before the texts, found 't'"},
        {"a stray end", "end\n", "s.txt:1:1: expected 'languages', 'plain' or 'text', found 'e'"},
        // Found by the fuzz entry: a keyword alone once read past the line's end.
        {"a keyword alone", Languages(1) + "plain\n", "s.txt:4:6: expected a key (letters, digits, '.', '_' or '-'), found end of line"},
        {"a keyword and a blank", Languages(1) + "text \n",
         "s.txt:4:5: expected a key (letters, digits, '.', '_' or '-'), found end of line"},
    };
    for (const Case& c : cases)
    {
        StringsFile strings;
        std::string error;
        EXPECT_FALSE(ParseStringsFile(c.text, "s.txt", strings, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// ---- the game's content -------------------------------------------------------------------

TEST(level_content, TheGameHasFiftySixLevelsAndItsStrings)
{
    std::map<int32_t, std::string> achievements;
    std::string error;
    ASSERT_TRUE(ReadAchievementList(std::string(KORVA_GAME_CONTENT) + "/README.md", achievements, error)) << error;
    // The game's Game Center achievements (Converted/Game/README.md): one for
    // each page's last level, none elsewhere.
    std::map<int32_t, std::string> gameCenter;
    for (int32_t number = 8; number <= kGameLevelCount; number += 8)
        gameCenter[number] = "achievement_level_" + std::to_string(number);
    // Comparing whole maps catches a missing entry, a wrong name and an extra achievement for a
    // level that should have none.
    EXPECT_EQ(achievements, gameCenter);
    for (int32_t number = 1; number <= kGameLevelCount; ++number)
    {
        char name[32];
        // Two digits with a leading zero: level 1 is read from level01.txt. The longest name is 19
        // characters and the terminator, which the buffer of 32 holds.
        snprintf(name, sizeof(name), "/Levels/level%02d.txt", number);
        LevelGrid grid;
        ASSERT_TRUE(ReadLevelGrid(std::string(KORVA_GAME_CONTENT) + name, grid, error)) << error;
        EXPECT_EQ(grid.number, number);
        // Holds in both directions: the last level must carry 'last' and no earlier one may.
        EXPECT_EQ(grid.last, number == kGameLevelCount);
        // The key is looked up with count first, because operator[] on a missing key would insert
        // an empty entry into the map.
        EXPECT_EQ(grid.achievement, gameCenter.count(number) != 0 ? gameCenter[number] : "") << name;
    }
    StringsFile strings;
    ASSERT_TRUE(ReadStringsFile(std::string(KORVA_GAME_CONTENT) + "/strings.txt", strings, error)) << error;
    std::vector<std::string> problems;
    LintStrings(strings, "strings.txt", problems);
    // Calling front on an empty vector is undefined, but gtest evaluates the streamed message only
    // when the expectation fails, and then there is at least one problem.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(strings.plains.size(), 7u);
}

TEST(level_content, CheckNamesEachFaultAndExitsOne)
{
    TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    // An empty folder lacks everything, and the check must not stop at the first missing file: the
    // README and the first level are both named before the closing line. The exit code is 1 for
    // content at fault, 2 for a wrong command line and 0 for help.
    EXPECT_EQ(RunLevelTool({"check", folder.Path()}, out, err), 1);
    EXPECT_NE(err.str().find(folder.Path() + "/README.md: cannot be read"), std::string::npos);
    EXPECT_NE(err.str().find(folder.Path() + "/Levels/level01.txt: cannot be read"), std::string::npos);
    EXPECT_NE(err.str().find("korva-levels: check failed: "), std::string::npos);

    // A stream of its own keeps the output of the failed check above from satisfying the search
    // for the usage text.
    std::ostringstream usage;
    EXPECT_EQ(RunLevelTool({"solve"}, out, usage), 2);
    EXPECT_NE(usage.str().find("Usage: korva-levels"), std::string::npos);

    // The help's example names an achievement as the game's levels do.
    std::ostringstream help;
    EXPECT_EQ(RunLevelTool({"--help"}, help, err), 0);
    EXPECT_NE(help.str().find("  achievement achievement_level_8\n"), std::string::npos) << help.str();
    EXPECT_EQ(help.str().find("page1"), std::string::npos);
}

// ---- the art ----------------------------------------------------------------------------

TEST(level_content, ArtWritesImagesAndSixteenBitMonoSounds)
{
    // Three samples of two bytes follow a header of 44 bytes, which makes 50. WAV stores numbers
    // with the low byte first, so the rate is put together from the bytes at 24 to 26, and the
    // second sample, 1000, from those at 46 and 47.
    const std::vector<uint8_t> wav = EncodeWav({0, 1000, -1000});
    ASSERT_EQ(wav.size(), 50u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[22], 1);                                    // mono
    EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 44100); // sample rate
    EXPECT_EQ(wav[34], 16);                                   // bits
    EXPECT_EQ(wav[40] | wav[41] << 8, 6);                     // data bytes
    EXPECT_EQ(static_cast<int16_t>(wav[46] | wav[47] << 8), 1000);
    // As many samples as the rate has per second last exactly 1.0 second, a value a float holds
    // without rounding, so the length can be compared for equality.
    const WavFormat format = ReadWavFormat(EncodeWav(std::vector<int16_t>(44100, 0)));
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.frequency, 44100);
    EXPECT_EQ(format.bits, 16);
    EXPECT_EQ(format.length, 1.0f);
    // One byte less than a full header. Zero channels is how the reader says that the bytes are
    // not a usable WAV file.
    EXPECT_EQ(ReadWavFormat(std::vector<uint8_t>(wav.begin(), wav.begin() + 43)).channels, 0) << "a short header";

    TempFolder folder;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteArt(folder / "art", written, error)) << error;
    for (const char* sound : {"pickup", "complete", "fail", "click", "swipe", "tap", "intro", "music"})
    {
        const std::string bytes = ReadFileBytes(folder / "art" + "/" + sound + ".wav");
        // More than 44 bytes means that samples follow the header. As an ASSERT it also protects
        // the iterator arithmetic on the next line from a file that is missing or too short.
        ASSERT_GT(bytes.size(), 44u) << sound;
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE") << sound;
    }
    EAGL::Image image;
    EAGL::PNGText text;
    ASSERT_TRUE(EAGL::ReadPNGFile(folder / "art" + "/pickup.png", image, text, error)) << error;
    EXPECT_EQ(image.width, 64);
    // The pickup's middle is filled, its corner clear.
    EXPECT_EQ(image.pixels[(32u * 64u + 32u) * 4u + 3u], 255);
    EXPECT_EQ(image.pixels[3], 0);
    // The same bytes on every run.
    EXPECT_EQ(MakeArtSounds()[0].samples, MakeArtSounds()[0].samples);
    EXPECT_EQ(MakeArtImages()[0].pixels, MakeArtImages()[0].pixels);

    // The atlas: every sprite image inside 512 x 512, two pixels apart and
    // from the edges, its pixels copied (rows bottom first in its rectangle);
    // the fade's image white.
    const ArtAtlas atlas = MakeArtAtlas();
    // The loop indexes the name list with the rectangle's index, so the sizes have to agree first.
    // The order of the names is part of the contract: rects[1] is used as the pickup further down.
    ASSERT_EQ(atlas.rects.size(), ArtAtlasSpriteNames().size());
    for (size_t i = 0; i < atlas.rects.size(); ++i)
    {
        const ArtAtlasRect& a = atlas.rects[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.name, ArtAtlasSpriteNames()[i]);
        EXPECT_GE(a.x, kArtAtlasPadding);
        EXPECT_GE(a.y, kArtAtlasPadding);
        EXPECT_LE(a.x + a.width + kArtAtlasPadding, kArtAtlasSize);
        EXPECT_LE(a.y + a.height + kArtAtlasPadding, kArtAtlasSize);
        for (size_t j = 0; j < i; ++j)
        {
            const ArtAtlasRect& b = atlas.rects[j];
            // Two rectangles are apart when at least one axis separates them by the full padding;
            // being close on the other axis does no harm. Each pair is tested once, against the
            // earlier rectangles only.
            const bool apart = a.x >= b.x + b.width + kArtAtlasPadding || b.x >= a.x + a.width + kArtAtlasPadding ||
                               a.y >= b.y + b.height + kArtAtlasPadding || b.y >= a.y + a.height + kArtAtlasPadding;
            EXPECT_TRUE(apart) << b.name;
        }
        // The button is stretched with its corners kept, so it alone carries a border; for the
        // other sprites the border must be zero.
        EXPECT_EQ(a.border[0], a.name == "button" ? 24 : 0);
    }
    const ArtAtlasRect& pickup = atlas.rects[1];
    // The rectangle's y counts from the bottom of the atlas, but the image's rows are stored from
    // the top. A rectangle 64 high at y 2 in a 512 atlas would therefore start at row 512 - 2 - 64
    // = 446. The middle pixel looked up from there must be as opaque as in the single image.
    const int32_t pickupTop = kArtAtlasSize - pickup.y - pickup.height;
    EXPECT_EQ(atlas.image.pixels[(static_cast<size_t>(pickupTop + 32) * kArtAtlasSize + static_cast<size_t>(pickup.x + 32)) * 4u + 3u],
              255);
    ArtAtlas tooSmall;
    // An image of 600 pixels is wider than the atlas, so no arrangement could place it. Packing
    // has to fail and name the image rather than cut it off or leave it out.
    std::vector<ArtImage> huge(1);
    huge[0].name = "huge";
    huge[0].width = 600;
    huge[0].height = 8;
    huge[0].pixels.resize(600u * 8u * 4u);
    EXPECT_FALSE(PackArtAtlas(huge, tooSmall, error));
    EXPECT_EQ(error, "the atlas has no room for 'huge'");
    const ArtImage fader = MakeFaderImage();
    EXPECT_EQ(fader.width, 4);
    // 64 bytes are 4 x 4 pixels of four bytes, each of them 255: opaque white.
    EXPECT_EQ(fader.pixels, std::vector<uint8_t>(64, 255));
    ASSERT_TRUE(EAGL::ReadPNGFile(folder / "art" + "/atlas.png", image, text, error)) << error;
    EXPECT_EQ(image.width, kArtAtlasSize);
    // PNG compression loses nothing, so the file read back must match the atlas in memory byte for
    // byte.
    EXPECT_EQ(image.pixels, atlas.image.pixels);
    // Besides writing files, WriteArt reports where each sprite lies. The line is built here from
    // the packed rectangle, which ties the report to the real position.
    EXPECT_NE(std::find(written.begin(), written.end(),
                        "sprite pickup: x " + std::to_string(pickup.x) + ", y " + std::to_string(pickup.y) + ", 64 x 64"),
              written.end());
}
} // namespace

// ---- the scenes and the touches -----------------------------------------------------------

namespace
{
GameContent TheGame()
{
    GameContent content;
    std::string error;
    EXPECT_TRUE(ReadGameContent(KORVA_GAME_CONTENT, content, error)) << error;
    return content;
}

// Takes the scenes through their text form: written, then parsed again with the data tool's own
// parser. The tests below therefore look at what a reader of the file gets, and a scene text that
// does not parse fails here first.
DataDescription TheGamesScenes(const GameContent& content)
{
    std::string text;
    std::string error;
    EXPECT_TRUE(WriteGameScenes(content, text, error)) << error;
    DataDescription description;
    EXPECT_TRUE(ParseDataDescription(text, "game-scenes.txt", description, error)) << error;
    return description;
}

// Returns the first object of that name, or null. The pointer leads into the scene's own list and
// is valid as long as the scene is neither changed nor destroyed.
const DataGameObject* FindObject(const DataScene& scene, const std::string& name)
{
    for (const DataGameObject& object : scene.objects)
    {
        if (object.name == name)
            return &object;
    }
    return nullptr;
}

// Finds a script by class name among the object's scripts; engine components are kept in a
// separate list and are not searched. Null when the object has no such script, which several tests
// use as the answer itself.
const DataScript* FindScript(const DataGameObject& object, const std::string& className)
{
    for (const DataScript& script : object.scripts)
    {
        if (script.className == className)
            return &script;
    }
    return nullptr;
}

// The values of a stored field; empty when the block has no such field.
std::vector<std::string> FieldValues(const DataScript& fields, const std::string& name)
{
    for (const DataScriptField& field : fields.fields)
    {
        if (field.name == name)
            return field.values;
    }
    return {};
}

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up as a
// failed search in the caller. Binary mode leaves the line endings as they are.
std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text without a leading number gives 0. The exact comparisons built on this need the scene writer
// to print enough digits for the same float to come back.
float Float(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}

} // namespace

TEST(level_content, ScenesAreTheFiftyEightInBuildOrderWithTheSolversBoxesAndStartRotations)
{
    const GameContent content = TheGame();
    const DataDescription description = TheGamesScenes(content);
    // Title and menu come first and then the 56 levels, so level N is at index N + 1. Later checks
    // index the list that way and need this ASSERT to hold.
    ASSERT_EQ(description.scenes.size(), 58u);
    EXPECT_EQ(description.scenes[0].path, "Assets/Scenes/Title.korva");
    EXPECT_EQ(description.scenes[1].path, "Assets/Scenes/Menu.korva");
    std::vector<std::string> settings;
    for (const DataSetting& setting : description.settings)
        settings.push_back(setting.managerClass + " " + setting.field + " " + setting.value);
    // The solver counts its taps in fixed steps, 3000 of them to 60 seconds. With another timestep
    // in the scenes the game would move differently and the plans would no longer fit.
    EXPECT_NE(std::find(settings.begin(), settings.end(), "TimeManager Fixed Timestep 0.02"), settings.end());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "BuildSettings usesOnMouseEvents true"), settings.end());

    // The user tags in the order the tag manager numbers them; every sprite
    // renderer shows a sprite of its scene with the sprite material, at a
    // sorting order no other sprite of the scene has; every camera fades in.
    std::vector<std::string> tags;
    for (const DataScene& scene : description.scenes)
    {
        SCOPED_TRACE(scene.path);
        // Made anew for each scene, because a sorting order may be used again in another scene but
        // not twice in the same one.
        std::set<std::string> orders;
        int32_t renderers = 0;
        int32_t faders = 0;
        for (const DataGameObject& object : scene.objects)
        {
            // Tags are collected over all scenes in the order they first appear, and the list is
            // compared with its order at the end. A new tag, or an obstacle placed before the
            // first pickup, would change the numbers.
            if (!object.tag.empty() && object.tag != "MainCamera" && std::find(tags.begin(), tags.end(), object.tag) == tags.end())
                tags.push_back(object.tag);
            for (const DataScript& script : object.scripts)
            {
                if (script.className != "ScreenFader")
                    continue;
                ++faders;
                EXPECT_EQ(object.name, "Main");
                EXPECT_EQ(FieldValues(script, "texture"), std::vector<std::string>{"Fader"});
            }
            for (const DataComponent& component : object.components)
            {
                if (component.className != "SpriteRenderer")
                    continue;
                ++renderers;
                const std::vector<std::string> sprite = FieldValues(component.fields, "m_Sprite");
                ASSERT_EQ(sprite.size(), 1u) << object.name;
                // Name and class both have to match, so that an asset of another kind with the
                // same name does not pass for the sprite.
                const auto asset = std::find_if(scene.assets.begin(), scene.assets.end(),
                                                [&](const DataComponent& a) { return a.name == sprite[0] && a.className == "Sprite"; });
                EXPECT_NE(asset, scene.assets.end()) << sprite[0];
                EXPECT_EQ(FieldValues(component.fields, "m_Materials"), std::vector<std::string>{"SpriteMaterial"});
                const std::vector<std::string> order = FieldValues(component.fields, "m_SortingOrder");
                ASSERT_EQ(order.size(), 1u);
                // insert reports through second whether the value was new; false means that
                // another sprite renderer of this scene already uses the order.
                EXPECT_TRUE(orders.insert(order[0]).second) << object.name << " shares sorting order " << order[0];
            }
        }
        EXPECT_GT(renderers, 0);
        EXPECT_EQ(faders, 1);
        const auto material =
            std::find_if(scene.assets.begin(), scene.assets.end(), [](const DataComponent& a) { return a.name == "SpriteMaterial"; });
        ASSERT_NE(material, scene.assets.end());
        EXPECT_EQ(material->material.shader, "Korva/Sprite");
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"Pickup", "Obstacle"}));

    for (const LevelGrid& grid : content.levels)
    {
        SCOPED_TRACE(grid.number);
        const DataScene& scene = description.scenes[static_cast<size_t>(grid.number) + 1];
        EXPECT_EQ(scene.path, "Assets/Scenes/Level" + std::to_string(grid.number) + ".korva");
        // One trigger box per obstacle run and per pickup, where the solver has them.
        std::vector<LevelBox> walls;
        std::vector<LevelBox> pickups;
        for (const DataGameObject& object : scene.objects)
        {
            if (object.tag != "Obstacle" && object.tag != "Pickup")
                continue;
            ASSERT_FALSE(object.components.empty());
            // The collider has to be the first component of a wall or pickup; a component put in
            // front of it fails here and in the fields read below.
            const DataComponent& box = object.components.front();
            EXPECT_EQ(box.className, "BoxCollider2D");
            EXPECT_EQ(FieldValues(box.fields, "m_IsTrigger"), std::vector<std::string>{"true"});
            const std::vector<std::string> size = FieldValues(box.fields, "m_Size");
            ASSERT_EQ(size.size(), 2u);
            const LevelBox written{Vector2f(object.position[0], object.position[1]), Vector2f(Float(size[0]), Float(size[1]))};
            (object.tag == "Obstacle" ? walls : pickups).push_back(written);
        }
        // Boxes are compared in order and without tolerance. The solver's answers hinge on edges
        // that meet within hundredths of a unit, so a collider that differs even slightly from the
        // solver's box could turn a planned tap into a crash.
        const auto same = [](const std::vector<LevelBox>& a, const std::vector<LevelBox>& b)
        {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i].centre != b[i].centre || a[i].size != b[i].size)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(same(walls, LevelObstacleRuns(grid)));
        EXPECT_TRUE(same(pickups, LevelPickupBoxes(grid)));
        // Two empty lists are also the same, so this makes sure that there was something to
        // compare.
        ASSERT_FALSE(pickups.empty());

        const DataGameObject* piece = FindObject(scene, "Piece");
        ASSERT_NE(piece, nullptr);
        const LevelBox box = LevelPieceBox(grid);
        EXPECT_EQ(Vector2f(piece->position[0], piece->position[1]), box.centre);
        EXPECT_EQ(piece->rotation[2], static_cast<float>(grid.startAngle));
        ASSERT_NE(FindScript(*piece, "PlayerController"), nullptr);
        // A reference to a script on another object is written as the object's name, a colon and
        // the class.
        EXPECT_EQ(FieldValues(*FindScript(*piece, "PlayerController"), "levelManager"), std::vector<std::string>{"Level:LevelManager"});

        const DataGameObject* level = FindObject(scene, "Level");
        ASSERT_NE(level, nullptr);
        const DataScript& manager = *FindScript(*level, "LevelManager");
        EXPECT_EQ(FieldValues(manager, "isLastLevel"), std::vector<std::string>{grid.number == 56 ? "true" : "false"});
        EXPECT_EQ(FieldValues(manager, "achievementId"), std::vector<std::string>{grid.achievement});

        const FittedCamera camera = LevelCamera(grid);
        const DataScript& fit = *FindScript(*FindObject(scene, "Main"), "CameraFit");
        EXPECT_EQ(Float(FieldValues(fit, "designWidth").at(0)), camera.designWidth);
        EXPECT_EQ(Float(FieldValues(fit, "designHeight").at(0)), camera.designHeight);
        // The whole grid fits the portrait view the fit gives on the touches' screen.
        const CameraView view = FitCamera(camera, kGameScreenWidth, kGameScreenHeight);
        // Measured at the top edge. With the menu's design of 10 by 16 the view reaches 0.875 +
        // 8.875 = 9.75 above the centre, where the design needs 8. The small allowance covers
        // rounding in the fit.
        EXPECT_GE(view.position.y + view.orthographicSize, camera.position.y + camera.designHeight * 0.5f - 1e-4f);
    }

    // Every clip takes its settings from the WAV file art writes.
    TempFolder folder;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteArt(folder.Path(), written, error)) << error;
    for (const DataScene& scene : description.scenes)
    {
        ASSERT_GE(scene.assets.size(), 7u) << scene.path;
        for (const DataComponent& clip : scene.assets)
        {
            if (clip.className != "AudioClip")
                continue;
            const std::string bytes = ReadFileBytes(folder / (clip.name + ".wav"));
            // The helper returns the file as a string, while the WAV reader takes unsigned bytes,
            // hence the copy through casts.
            const std::vector<uint8_t> wav(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
            const WavFormat format = ReadWavFormat(wav);
            // A length of zero would mean that the file is missing or unreadable; without this
            // check its empty format could be compared with the scene as if it were real.
            ASSERT_GT(format.length, 0.0f) << clip.name;
            EXPECT_EQ(FieldValues(clip.fields, "m_Channels"), std::vector<std::string>{std::to_string(format.channels)}) << clip.name;
            EXPECT_EQ(FieldValues(clip.fields, "m_Frequency"), std::vector<std::string>{std::to_string(format.frequency)}) << clip.name;
            EXPECT_EQ(FieldValues(clip.fields, "m_BitsPerSample"), std::vector<std::string>{std::to_string(format.bits)}) << clip.name;
            EXPECT_EQ(Float(FieldValues(clip.fields, "m_Length").at(0)), format.length) << clip.name;
        }
    }
    // With the folder art wrote into, every clip names its file there and
    // leaves its settings to the file's bytes.
    {
        std::string text;
        std::string sceneError;
        // The same content, written again with the art folder as a further argument. Clips then
        // carry a file path instead of format fields, since settings stored in both places could
        // contradict each other.
        ASSERT_TRUE(WriteGameScenes(content, text, sceneError, folder.Path())) << sceneError;
        DataDescription withFiles;
        ASSERT_TRUE(ParseDataDescription(text, "game-scenes.txt", withFiles, sceneError)) << sceneError;
        for (const DataComponent& clip : withFiles.scenes.at(0).assets)
        {
            if (clip.className == "Texture2D")
            {
                // rfind with position 0 tries a match only at the start, so a result of 0 means
                // that the path begins with the folder.
                EXPECT_EQ(clip.texture.file.rfind(folder.Path() + "/", 0), 0u) << clip.name;
            }
            if (clip.className != "AudioClip")
                continue;
            EXPECT_EQ(clip.file, folder.Path() + "/" + clip.name + ".wav");
            EXPECT_TRUE(clip.fields.fields.empty()) << clip.name;
        }
    }

    // The title's kept root and the menu's 56 buttons named by their levels.
    const DataGameObject* root = FindObject(description.scenes[0], "Game");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(FindScript(*root, "GameProgress"), nullptr);
    EXPECT_NE(FindScript(*root, "GameCenterManager"), nullptr);
    const DataGameObject* receiver = FindObject(description.scenes[0], "QuickLaunch");
    ASSERT_NE(receiver, nullptr);
    // The parent is an index into the scene's object list, not a name or a pointer, so objects
    // must keep their places in the list once children refer to them.
    EXPECT_EQ(description.scenes[0].objects[static_cast<size_t>(receiver->parent)].name, "Game");
    for (int32_t level = 1; level <= kGameLevelCount; ++level)
    {
        const DataGameObject* button = FindObject(description.scenes[1], std::to_string(level));
        ASSERT_NE(button, nullptr) << level;
        EXPECT_NE(FindScript(*button, "LevelButton"), nullptr) << level;
        // Integer division puts eight levels on a page: level 8 gives 7 / 8 + 1 = page 1, level 9
        // gives 8 / 8 + 1 = page 2 and level 56 page 7.
        EXPECT_EQ(description.scenes[1].objects[static_cast<size_t>(button->parent)].name, "Page" + std::to_string((level - 1) / 8 + 1));
    }
    const DataScript& selector = *FindScript(*FindObject(description.scenes[1], "Language"), "LanguageSelector");
    EXPECT_EQ(FieldValues(selector, "labels").size(), 11u);

    // A text the scenes show must be in the strings.
    GameContent missing = content;
    // Removes the last text from a copy. The expected message names 'game.end', so that text has
    // to stay the last one in strings.txt; a text added after it would be the one removed here.
    missing.strings.texts.pop_back();
    std::string text;
    EXPECT_FALSE(WriteGameScenes(missing, text, error));
    EXPECT_EQ(error, "strings.txt: no text 'game.end', which the scenes show");
}

// The game's buttons and texts on overlay canvases: an event system in every
// scene, every canvas scaled against the tests' screen with its raycaster,
// each button an image of the sliced button sprite under a colour-tint Button
// that targets it, without a collider or sprite renderer, centred on the
// screen pixel of its world place; the labels in the built-in font.
TEST(level_content, TheMenusAndLabelsAreCanvasControlsWithAnEventSystem)
{
    const GameContent content = TheGame();
    const DataDescription description = TheGamesScenes(content);
    ASSERT_EQ(description.scenes.size(), 58u);
    // Lists the class names of the engine components in their stored order and leaves scripts out.
    // Comparing the whole list proves what is absent too, such as a collider or a sprite renderer.
    const auto components = [](const DataGameObject& object)
    {
        std::vector<std::string> names;
        for (const DataComponent& component : object.components)
            names.push_back(component.className);
        return names;
    };
    // The canvas an object sits on, checking it on the way.
    const auto canvasOf = [&](const DataScene& scene, const DataGameObject& object) -> const DataGameObject*
    {
        for (int parent = object.parent; parent >= 0; parent = scene.objects[static_cast<size_t>(parent)].parent)
        {
            const DataGameObject& up = scene.objects[static_cast<size_t>(parent)];
            EXPECT_TRUE(up.rect || FindScript(up, "CanvasScaler") == nullptr) << up.name;
            if (components(up) == std::vector<std::string>{"Canvas"})
                return &up;
        }
        return nullptr;
    };
    for (const DataScene& scene : description.scenes)
    {
        SCOPED_TRACE(scene.path);
        const DataGameObject* events = FindObject(scene, "EventSystem");
        ASSERT_NE(events, nullptr);
        EXPECT_NE(FindScript(*events, "EventSystem"), nullptr);
        const DataScript* module = FindScript(*events, "StandaloneInputModule");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(FieldValues(*module, "m_SubmitButton"), std::vector<std::string>{"Submit"});
        for (const DataGameObject& object : scene.objects)
        {
            if (FindScript(object, "CanvasScaler") == nullptr)
                continue;
            const DataScript& scaler = *FindScript(object, "CanvasScaler");
            EXPECT_EQ(FieldValues(scaler, "m_UiScaleMode"), std::vector<std::string>{"1"}) << object.name;
            // The reference size is the screen that the touches are written for, 640 x 1136. At
            // that size the canvas is not scaled, and one of its units is one pixel, which the
            // position check below depends on.
            EXPECT_EQ(FieldValues(scaler, "m_ReferenceResolution"), (std::vector<std::string>{"640", "1136"})) << object.name;
            EXPECT_EQ(FieldValues(scaler, "m_MatchWidthOrHeight"), std::vector<std::string>{"0.5"}) << object.name;
            EXPECT_NE(FindScript(object, "GraphicRaycaster"), nullptr) << object.name;
            EXPECT_EQ(components(object), std::vector<std::string>{"Canvas"}) << object.name;
        }
    }

    // A level's camera follows from its grid, so the first and the last level each need their own,
    // unlike the menu's entries, which share one.
    const FittedCamera level1 = LevelCamera(content.levels.front());
    const FittedCamera level56 = LevelCamera(content.levels.back());
    // A zero world place means that the position is not checked, and a null label means that the
    // button must have none. The scene column is the index in build order: 2 is level 1 and 57 is
    // level 56.
    const struct
    {
        size_t scene;
        const char* name;
        const char* canvas;
        FittedCamera camera;
        // The world place the button had as a sprite; the end button's is
        // below its parent's.
        Vector2f world;
        const char* label;
    } buttons[] = {
        {0, "Play", "TitleCanvas", TitleCamera(), TitlePlayButtonCentre(), "title.play"},
        {0, "Rotate", "TitleCanvas", TitleCamera(), Vector2f(4.0f, 8.6f), nullptr},
        {1, "SoundA", "CanvasA", MenuCamera(), Vector2f(-3.6f, 8.2f), nullptr},
        {1, "GameCenterA", "CanvasA", MenuCamera(), Vector2f(3.6f, 8.2f), nullptr},
        {1, "AboutToggle", "CanvasA", MenuCamera(), Vector2f(3.6f, -7.2f), nullptr},
        {1, "MutedB", "CanvasB", MenuCamera(), Vector2f(4.2f, 6.5f), nullptr},
        {1, "Previous", "MenuCanvas", MenuCamera(), Vector2f(-3.0f, -5.6f), nullptr},
        {1, "Next", "MenuCanvas", MenuCamera(), Vector2f(3.0f, -5.6f), nullptr},
        {2, "MenuButton", "HUDCanvas", level1, Vector2f(), "level.menu"},
        {57, "EndMenu", "HUDCanvas", level56, Vector2f(), "level.menu"},
    };
    for (const auto& row : buttons)
    {
        SCOPED_TRACE(row.name);
        const DataScene& scene = description.scenes[row.scene];
        const DataGameObject* button = FindObject(scene, row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->rect);
        EXPECT_EQ(components(*button), std::vector<std::string>{"CanvasRenderer"}) << "no collider, no sprite renderer";
        const DataGameObject* canvas = canvasOf(scene, *button);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->name, row.canvas);
        const DataScript* image = FindScript(*button, "Image");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FieldValues(*image, "m_Type"), std::vector<std::string>{"1"}) << "sliced";
        const std::vector<std::string> sprite = FieldValues(*image, "m_Sprite");
        ASSERT_EQ(sprite.size(), 1u);
        // A sprite can only be stretched in slices if it has a border. One match among the scene's
        // assets is enough, and the left border stands for the rest.
        bool bordered = false;
        for (const DataComponent& asset : scene.assets)
            bordered = bordered || (asset.name == sprite[0] && asset.sprite.border[0] > 0.0f);
        EXPECT_TRUE(bordered) << sprite[0];
        const DataScript* control = FindScript(*button, "Button");
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(FieldValues(*control, "m_Transition"), std::vector<std::string>{"1"}) << "colour tint";
        EXPECT_EQ(FieldValues(*control, "m_TargetGraphic"), std::vector<std::string>{std::string(row.name) + ":KorvaEngine.UI.Image"});
        if (row.world != Vector2f())
        {
            // Centred on the pixel the world button was: the canvas's units are
            // the screen's pixels about its centre.
            const Vector2f pixel = CameraWorldToScreen(FitCamera(row.camera, kGameScreenWidth, kGameScreenHeight), row.world,
                                                       kGameScreenWidth, kGameScreenHeight);
            // Canvas positions count from the middle of the screen and touches from its lower left
            // corner, so half the screen is added. The play button at pixel (320, 320) is
            // therefore stored at (0, -248), as 320 - 568 = -248.
            EXPECT_NEAR(button->position[0] + kGameScreenWidth * 0.5f, pixel.x, 1e-3f);
            EXPECT_NEAR(button->position[1] + kGameScreenHeight * 0.5f, pixel.y, 1e-3f);
        }
        const DataGameObject* label = FindObject(scene, std::string(row.name) + "Label");
        // Tests both directions: a label that is expected must exist, and a button listed without
        // one must not have it.
        EXPECT_EQ(label != nullptr, row.label != nullptr);
        if (label == nullptr)
            continue;
        EXPECT_EQ(scene.objects[static_cast<size_t>(label->parent)].name, row.name);
        EXPECT_EQ(FieldValues(*FindScript(*label, "LocalizedText"), "english").size(), 1u);
        EXPECT_EQ(components(*label), std::vector<std::string>{"CanvasRenderer"}) << "a UI text, not a text mesh";
    }

    // The texts: the language labels on their sets' canvases, the banner on
    // the HUD canvas, each in the built-in font, middle centre.
    const struct
    {
        size_t scene;
        const char* name;
        const char* canvas;
    } texts[] = {{1, "LanguageTextA", "CanvasA"}, {1, "LanguageTextB", "CanvasB"}, {2, "Banner", "HUDCanvas"},
                 {57, "Banner", "HUDCanvas"},     {57, "End", "HUDCanvas"},        {0, "PlayLabel", "TitleCanvas"}};
    for (const auto& row : texts)
    {
        SCOPED_TRACE(row.name);
        const DataScene& scene = description.scenes[row.scene];
        const DataGameObject* object = FindObject(scene, row.name);
        ASSERT_NE(object, nullptr);
        const DataGameObject* canvas = canvasOf(scene, *object);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->name, row.canvas);
        const DataScript* text = FindScript(*object, "Text");
        ASSERT_NE(text, nullptr);
        const DataScriptField* fontData = nullptr;
        // The font settings are a nested block. The loop finds the field, whose single element
        // holds the settings as fields of their own, and the map below makes them available by
        // name.
        for (const DataScriptField& field : text->fields)
            fontData = field.name == "m_FontData" ? &field : fontData;
        ASSERT_NE(fontData, nullptr);
        ASSERT_EQ(fontData->elements.size(), 1u);
        std::map<std::string, std::vector<std::string>> font;
        for (const DataScriptField& field : fontData->elements[0])
            font[field.name] = field.values;
        EXPECT_EQ(font["m_Font"], std::vector<std::string>{std::string(kBuiltinReferencePrefix) + "Arial.ttf"});
        EXPECT_EQ(font["m_Alignment"], std::vector<std::string>{"4"});
        // Looking up a name the map lacks adds an empty list. The two comparisons above then fail
        // cleanly, but the index on the next line needs this size check first.
        ASSERT_EQ(font["m_FontSize"].size(), 1u);
        EXPECT_GT(std::stoi(font["m_FontSize"][0]), 10);
    }
    // The landscape set's canvas hides with its set.
    const DataGameObject& canvasB = *FindObject(description.scenes[1], "CanvasB");
    EXPECT_EQ(description.scenes[1].objects[static_cast<size_t>(canvasB.parent)].name, "LandscapeSet");
    // The level buttons stay world sprites on the pointer messages.
    EXPECT_EQ(components(*FindObject(description.scenes[1], "1")), (std::vector<std::string>{"BoxCollider2D", "SpriteRenderer"}));
}

TEST(level_content, CameraFitAndTheScreenPlaceAsTheScriptDoes)
{
    // 640 x 1136 with a design 10 wide and 16 high: size 8.875, moved up by 0.875.
    const CameraView view = FitCamera(MenuCamera(), kGameScreenWidth, kGameScreenHeight);
    EXPECT_EQ(view.orthographicSize, 8.875f);
    EXPECT_EQ(view.position, Vector3f(0.0f, 0.875f, -10.0f));
    // 64 pixels a unit: the level-1 button at (-1.6, 4.2).
    const Vector2f button = CameraWorldToScreen(view, MenuLevelButtonCentre(1), kGameScreenWidth, kGameScreenHeight);
    EXPECT_NEAR(button.x, 217.6f, 1e-3f);
    EXPECT_NEAR(button.y, 780.8f, 1e-3f);
    // The pages lie on top of each other, so the first button of page 2 has the same place as that
    // of page 1.
    EXPECT_EQ(MenuLevelButtonCentre(9), MenuLevelButtonCentre(1));
    const Vector2f play = CameraWorldToScreen(FitCamera(TitleCamera(), kGameScreenWidth, kGameScreenHeight), TitlePlayButtonCentre(),
                                              kGameScreenWidth, kGameScreenHeight);
    EXPECT_NEAR(play.x, 320.0f, 1e-3f);
    EXPECT_NEAR(play.y, 320.0f, 1e-3f);
}

TEST(level_content, TouchesTapPlayTheFirstLevelAndThenEachPlanAfterItsLoad)
{
    const GameContent content = TheGame();
    std::vector<LevelSolution> plans;
    for (const LevelGrid& grid : content.levels)
        plans.push_back(SolveLevel(LevelWorld(grid)));
    // The touches come from plans solved here and now, so a changed level changes the script with
    // it. The text then goes through the game's own script parser, which proves that the format is
    // one the game can read.
    const std::string text = WriteGameTouches(content, plans);
    TouchScript script;
    std::string error;
    ASSERT_TRUE(ParseTouchScriptText(script, text, "game-touches.txt", error)) << error;
    // An anchor starts a new section when its scene loads, and frames count from there. Section 0
    // is the part before the first anchor, section 1 the menu, and the level at index i has
    // section i + 2, which makes 57 the last.
    ASSERT_EQ(script.anchors.size(), 57u);
    EXPECT_EQ(script.anchors[0].scene, "Menu");
    size_t taps = 0;
    for (size_t i = 0; i < content.levels.size(); ++i)
    {
        EXPECT_EQ(script.anchors[i + 1].scene, "Level" + std::to_string(i + 1));
        EXPECT_EQ(script.anchors[i + 1].load, 1);
        std::vector<int64_t> frames;
        for (const TouchScriptStep& step : script.steps)
        {
            // Only the press counts as a tap; the release that belongs to it is a step of its own
            // and would double the list.
            if (step.section == static_cast<int32_t>(i) + 2 && step.kind == TouchScriptStep::Kind::Down)
            {
                frames.push_back(step.frame);
                // Below the grid, where no collider is.
                EXPECT_LT(step.y, CameraWorldToScreen(FitCamera(LevelCamera(content.levels[i]), kGameScreenWidth, kGameScreenHeight),
                                                      Vector2f(0.0f, -content.levels[i].cell * 0.5f), kGameScreenWidth, kGameScreenHeight)
                                      .y);
            }
        }
        // The plan's frames are widened to 64 bits so that the lists have the same type. They must
        // match exactly: a tap moved by a single frame can hit a wall, as the one-frame window
        // above shows.
        EXPECT_EQ(frames, std::vector<int64_t>(plans[i].taps.begin(), plans[i].taps.end())) << i + 1;
        taps += frames.size();
    }
    // Play at frame 360 of the run, the level-1 button in the menu's tenth frame.
    ASSERT_GE(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].section, 0);
    EXPECT_EQ(script.steps[0].frame, kTitlePlayFrame);
    // Index 2 is the second touch, because each touch takes two steps.
    EXPECT_EQ(script.steps[2].section, 1);
    EXPECT_EQ(script.steps[2].frame, kMenuLevelFrame);
    // Two steps for each tap of the plans, and two each for the play button and the level-1
    // button. No other step may be in the script, so a stray touch fails here even if it lies in
    // no section looked at above.
    EXPECT_EQ(script.steps.size(), 2 * (taps + 2));
    // The run quits in the last level's section, a set time after it completes.
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, TouchScriptEvent::Kind::Quit);
    EXPECT_EQ(script.events[0].section, 57);
    EXPECT_EQ(script.events[0].frame, plans.back().frames + kGameEndQuitFrames);
    // Every plan lasts at most 60 s, so 120,000 frames hold the whole game.
    int64_t frames = kTitlePlayFrame;
    for (const LevelSolution& plan : plans)
        frames += plan.frames + 200;
    EXPECT_LT(frames, 120000);
}

// The content's labels and intro texts are the game's strings as its README
// (Converted/Game/README.md) fixes them, and so is the achievements' rule.
TEST(level_content, TheContentsTextsAndAchievementsAreTheGamesStrings)
{
    const std::string readme = ReadTextFile(std::string(KORVA_SOURCE_ROOT) + "/Converted/Game/README.md");
    // Joined into one line: the README wraps its sentences.
    std::string flat;
    for (const char c : readme)
        flat += c == '\n' ? ' ' : c;
    // Each pass shortens the first double blank by one, so longer runs from indented lines shrink
    // until single blanks are left. The phrases searched for below can then be written without
    // regard to line breaks.
    while (flat.find("  ") != std::string::npos)
        flat.replace(flat.find("  "), 2, " ");
    // Collects the texts in quotation marks between the given phrase and the first full stop
    // followed by a blank. A quoted text that contains such a stop would end the list early, so
    // the README's lists have to avoid it. If the phrase is missing, the expectation fails and the
    // list stays empty.
    const auto quoted = [&](const std::string& after)
    {
        std::vector<std::string> texts;
        size_t at = flat.find(after);
        EXPECT_NE(at, std::string::npos) << after;
        const size_t end = flat.find(". ", at);
        while (at != std::string::npos && (at = flat.find('"', at)) != std::string::npos && at < end)
        {
            const size_t close = flat.find('"', at + 1);
            texts.push_back(flat.substr(at + 1, close - at - 1));
            // Continuing after the closing mark keeps opening and closing marks in step; starting
            // on it would read the gap between two texts as a text.
            at = close + 1;
        }
        return texts;
    };
    const GameContent content = TheGame();
    std::vector<std::string> labels;
    for (const StringsLanguage& language : content.strings.languages)
        labels.push_back(language.label);
    // The order counts as well as the words, since a language is known by its index from 0 to 10.
    EXPECT_EQ(labels, quoted("The 11 language labels, indices 0 to 10:"));
    std::vector<std::string> intro;
    for (const StringsPlain& plain : content.strings.plains)
        intro.push_back(plain.text);
    std::vector<std::string> texts = quoted("The intro texts T1 to T6:");
    EXPECT_EQ(intro, texts);

    // The sentence is compared literally, apart from blanks, so rewording it in the README means
    // rewording it here.
    EXPECT_NE(flat.find("the achievements \"achievement_level_N\" for the levels N = 8, 16, 24, 32, 40, 48 and 56, and \"\" (none) for "
                        "the other levels"),
              std::string::npos);
    // The levels' achievements are held to that list in
    // TheGameHasFiftySixLevelsAndItsStrings.
}
