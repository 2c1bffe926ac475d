// The level grid reader over any bytes: it answers, never crashes, and a grid
// it accepts is one the solver can rely on (one start inside the grid, rows of
// the stated width) and that its writer gives back unchanged; a short search
// and replay on it stay in bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/LevelTool/LevelGrid.h"
#include "tools/LevelTool/LevelSimulation.h"

KORVA_FUZZ_ENTRY(LevelGridFuzzer)(const uint8_t* data, size_t size)
{
    LevelGrid grid;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseLevelGrid(text, "fuzz.txt", grid, error))
    {
        KORVA_FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0, "an error names the file, line and column");
        KORVA_FUZZ_CHECK(error.find(": expected ") != std::string::npos, "an error says what was expected");
        return 0;
    }
    KORVA_FUZZ_CHECK(static_cast<int32_t>(grid.cells.size()) == grid.rows, "every row is read");
    for (const std::string& row : grid.cells)
        KORVA_FUZZ_CHECK(static_cast<int32_t>(row.size()) == grid.columns, "every row has the stated width");
    KORVA_FUZZ_CHECK(grid.startColumn >= 0 && grid.startColumn < grid.columns && grid.startRow >= 0 && grid.startRow < grid.rows,
                     "the start lies in the grid");
    LevelGrid again;
    KORVA_FUZZ_CHECK(ParseLevelGrid(WriteLevelGrid(grid), "again.txt", again, error), "the written grid reads back");
    KORVA_FUZZ_CHECK(again.cells == grid.cells && again.cell == grid.cell && again.number == grid.number && again.last == grid.last &&
                         again.achievement == grid.achievement,
                     "the written grid is the same grid");
    const LevelWorld world(grid);
    const LevelSolution solution = SolveLevel(world, 40);
    if (solution.solvable)
    {
        int32_t end = 0;
        KORVA_FUZZ_CHECK(ReplayLevel(world, solution.taps, 40, end) == LevelOutcome::kCompleted && end == solution.frames,
                         "a found plan replays to its completion");
    }
    return 0;
}
