/*
 * Turns a level's text form into a LevelGrid and back, and lays a grid out as boxes in world
 * units. ReadLevelGrid loads a file under a size limit and passes the text to ParseLevelGrid,
 * which wraps one line at a time in a GridLineReader and stops at the first error. The reader owns
 * the position within the line, so each message can name the exact column. The layout functions
 * expect a grid as the parser leaves it on success, with `rows` strings of `columns` cells and one
 * start, since At indexes without a bounds check.
 */
#include "tools/LevelTool/LevelGrid.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Runtime/Math/Vector3.h"

namespace
{
// Values a grid file may give; read before anything is allocated for them.
constexpr size_t kLevelMaxFileBytes = 1u << 20;

// A character as the error shows it: itself when printable, else its code.
std::string ShownCharacter(char c)
{
    // Plain char may be signed. Without the cast a byte such as 0xe9 would widen to a negative int
    // and print as ffffffe9 instead of e9.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f)
        return std::string("'") + c + "'";
    char text[16];
    snprintf(text, sizeof(text), "'\\x%02x'", u);
    return text;
}

// Counting '\r' as blank lets files with CRLF line ends parse like those with LF, because lines
// are split at '\n' alone.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsCell(char c)
{
    return c == '#' || c == 'o' || c == '.' || c == '>' || c == '^' || c == '<' || c == 'v';
}

// Doubles as the test for a start cell: -1 means that the character is not one, so callers compare
// with >= 0 (0 is a real heading).
int32_t StartAngle(char c)
{
    switch (c)
    {
    case '>':
        return 0;
    case '^':
        return 90;
    case '<':
        return 180;
    case 'v':
        return 270;
    default:
        return -1;
    }
}

// One line of the file being read, with the position of its next character.
class GridLineReader
{
public:
    // The reader keeps a view of the line and a reference to the file name, so both must outlive
    // it.
    GridLineReader(std::string_view line, int32_t number, const std::string& file) : m_Line(line), m_Number(number), m_File(file) {}

    void SkipBlanks()
    {
        while (m_Next < m_Line.size() && IsBlank(m_Line[m_Next]))
            ++m_Next;
    }
    // At the end of the line or of its statement (a comment follows).
    bool AtEnd()
    {
        SkipBlanks();
        return m_Next >= m_Line.size() || m_Line[m_Next] == '#';
    }
    // Stops at a blank only, not at '#', because a grid row may contain '#'. The result is empty
    // at the end of the line and points into the line's own text.
    std::string_view Word()
    {
        SkipBlanks();
        const size_t start = m_Next;
        while (m_Next < m_Line.size() && !IsBlank(m_Line[m_Next]))
            ++m_Next;
        return m_Line.substr(start, m_Next - start);
    }
    size_t Position() const { return m_Next; }
    void SetPosition(size_t position) { m_Next = position; }

    // The error at a position of the line: its character, or the end of the line.
    bool Fail(size_t position, const std::string& what, std::string& error) const
    {
        // `position` counts from 0 and may lie past the last character, while the message counts
        // columns from 1. The result is false in every case, so a caller can report and leave with
        // one return.
        const std::string found = position < m_Line.size() ? ShownCharacter(m_Line[position]) : std::string("end of line");
        error = m_File + ":" + std::to_string(m_Number) + ":" + std::to_string(position + 1) + ": expected " + what + ", found " + found;
        return false;
    }
    bool FailHere(const std::string& what, std::string& error)
    {
        SkipBlanks();
        return Fail(m_Next, what, error);
    }

    // A decimal integer in [low, high] as the next word.
    bool Integer(int32_t low, int32_t high, const std::string& what, int32_t& out, std::string& error)
    {
        SkipBlanks();
        const size_t start = m_Next;
        int64_t value = 0;
        while (m_Next < m_Line.size() && m_Line[m_Next] >= '0' && m_Line[m_Next] <= '9')
        {
            // Checking the limit after each digit keeps `value` small however long the digits run,
            // so it cannot overflow. With a limit of 999, "1000" fails at its fourth digit, and
            // the error points at the start of the number.
            value = value * 10 + (m_Line[m_Next] - '0');
            if (value > high)
                return Fail(start, what, error);
            ++m_Next;
        }
        // Fails when there is no digit or when something is glued to the number: "12x" is reported
        // at the 'x'. A '#' may follow directly, so "level 3#note" reads as 3.
        if (m_Next == start || (m_Next < m_Line.size() && !IsBlank(m_Line[m_Next]) && m_Line[m_Next] != '#'))
            return Fail(m_Next, what, error);
        if (value < low)
            return Fail(start, what, error);
        out = static_cast<int32_t>(value);
        return true;
    }
    // A decimal number "D[.D]" in [kLevelMinCell, high].
    bool Positive(float high, const std::string& what, float& out, std::string& error)
    {
        SkipBlanks();
        const size_t start = m_Next;
        size_t digits = 0;
        bool point = false;
        // Takes digits and at most one point, so a sign or an exponent ends the number and is
        // rejected below. Both "5." and ".5" pass.
        while (m_Next < m_Line.size() && ((m_Line[m_Next] >= '0' && m_Line[m_Next] <= '9') || (m_Line[m_Next] == '.' && !point)))
        {
            if (m_Line[m_Next] == '.')
                point = true;
            else
                ++digits;
            ++m_Next;
        }
        // These limits also keep std::stof from throwing: there is at least one digit to convert,
        // and twelve digits can neither overflow a float nor come too close to zero.
        if (digits == 0 || digits > 12 || (m_Next < m_Line.size() && !IsBlank(m_Line[m_Next]) && m_Line[m_Next] != '#'))
            return Fail(m_Next, what, error);
        const float value = std::stof(std::string(m_Line.substr(start, m_Next - start)));
        if (!(value >= kLevelMinCell && value <= high))
            return Fail(start, what, error);
        out = value;
        return true;
    }

private:
    std::string_view m_Line;
    int32_t m_Number;
    const std::string& m_File;
    size_t m_Next = 0;
};

bool IsIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}
} // namespace

int32_t LevelGrid::CountPickups() const
{
    int32_t count = 0;
    for (const std::string& row : cells)
    {
        for (char c : row)
            count += c == 'o' ? 1 : 0;
    }
    return count;
}

// Header lines may come in any order before 'grid', then come the rows up to 'end', then only
// blank or comment lines. `out` is cleared first and filled along the way, so after a failure it
// holds a partial grid that must not be used.
bool ParseLevelGrid(std::string_view text, const std::string& file, LevelGrid& out, std::string& error)
{
    out = LevelGrid();
    enum class Stage
    {
        kHeader,
        kGrid,
        kAfter
    };
    // Moves one way only, from header to grid to after. It decides whether '#' opens a comment or
    // is an obstacle cell.
    Stage stage = Stage::kHeader;
    bool haveLevel = false;
    bool haveSize = false;
    bool haveCell = false;
    bool haveAchievement = false;
    int32_t pickups = 0;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // A text that ends in '\n' leaves `start` at its size. Breaking here keeps that from
        // counting as one more, empty line. A last line without '\n' is still read, as `start`
        // then moves past the size and ends the loop.
        if (start == text.size() && end == start)
            break;
        ++lineNumber;
        GridLineReader line(text.substr(start, end - start), lineNumber, file);
        start = end + 1;
        if (stage == Stage::kGrid)
        {
            line.SkipBlanks();
            const size_t rowStart = line.Position();
            const std::string_view word = line.Word();
            if (word == "end")
            {
                if (!line.AtEnd())
                    return line.FailHere("the end of the line", error);
                // Only too few rows can occur here, since a row beyond `rows` is refused before it
                // is stored.
                if (static_cast<int32_t>(out.cells.size()) < out.rows)
                    return line.Fail(rowStart, std::to_string(out.rows) + " rows", error);
                if (out.startRow < 0)
                    return line.Fail(rowStart, "a start ('>', '^', '<' or 'v')", error);
                stage = Stage::kAfter;
                continue;
            }
            // '#' is a cell here: only a line with nothing on it is skipped.
            if (word.empty())
                continue;
            // The grid is full, so the only word that may still come is 'end'.
            if (static_cast<int32_t>(out.cells.size()) == out.rows)
                return line.Fail(rowStart, "'end'", error);
            for (size_t i = 0; i < word.size(); ++i)
            {
                const char c = word[i];
                // Tested before the cell's own check, so the first character past the width is
                // reported as one cell too many, whatever it is.
                if (static_cast<int32_t>(i) == out.columns)
                    return line.Fail(rowStart + i, std::to_string(out.columns) + " cells", error);
                if (!IsCell(c))
                    return line.Fail(rowStart + i, "a cell ('#', 'o', '.', '>', '^', '<' or 'v')", error);
                if (StartAngle(c) >= 0)
                {
                    // startRow stays -1 until a start is found and so serves as the flag for a
                    // second one.
                    if (out.startRow >= 0)
                        return line.Fail(rowStart + i, "one start", error);
                    out.startColumn = static_cast<int32_t>(i);
                    // The row is stored only after all its cells pass, so the count of stored rows
                    // is this row's index.
                    out.startRow = static_cast<int32_t>(out.cells.size());
                    out.startAngle = StartAngle(c);
                }
                // The limit of 64 matters beyond memory: LevelWorld gives each pickup one bit of a
                // 64-bit mask.
                if (c == 'o' && ++pickups > kLevelMaxPickups)
                    return line.Fail(rowStart + i, "at most " + std::to_string(kLevelMaxPickups) + " pickups", error);
            }
            // The error points just past the row's last cell: with 7 columns, an unindented row of
            // 6 is reported at column 7.
            if (static_cast<int32_t>(word.size()) < out.columns)
                return line.Fail(rowStart + word.size(), std::to_string(out.columns) + " cells", error);
            if (!line.AtEnd())
                return line.FailHere("a comment or the end of the row", error);
            out.cells.emplace_back(word);
            continue;
        }
        if (line.AtEnd())
            continue;
        if (stage == Stage::kAfter)
            return line.FailHere("the end of the file", error);

        const size_t keywordStart = line.Position();
        const std::string_view keyword = line.Word();
        if (keyword == "level")
        {
            if (haveLevel)
                return line.Fail(keywordStart, "one 'level' line", error);
            if (!line.Integer(1, kLevelMaxNumber, "a level number from 1 to " + std::to_string(kLevelMaxNumber), out.number, error))
                return false;
            haveLevel = true;
        }
        else if (keyword == "size")
        {
            if (haveSize)
                return line.Fail(keywordStart, "one 'size' line", error);
            const std::string what = "a side from 3 to " + std::to_string(kLevelMaxSide);
            // The columns come first, then the rows. The || stops after a bad first number, so its
            // error is not overwritten by one about the second.
            if (!line.Integer(3, kLevelMaxSide, what, out.columns, error) || !line.Integer(3, kLevelMaxSide, what, out.rows, error))
                return false;
            haveSize = true;
        }
        else if (keyword == "cell")
        {
            if (haveCell)
                return line.Fail(keywordStart, "one 'cell' line", error);
            if (!line.Positive(kLevelMaxCell, "a cell size from 0.01 to 10", out.cell, error))
                return false;
            haveCell = true;
        }
        else if (keyword == "achievement")
        {
            if (haveAchievement)
                return line.Fail(keywordStart, "one 'achievement' line", error);
            line.SkipBlanks();
            const size_t idStart = line.Position();
            const std::string_view id = line.Word();
            for (size_t i = 0; i < id.size(); ++i)
            {
                // Index 64 is the 65th character, so an id of exactly 64 passes and a longer one
                // is reported at its first extra character.
                if (!IsIdentifierCharacter(id[i]) || i == 64)
                    return line.Fail(idStart + i, "an achievement id (letters, digits, '.', '_' or '-', at most 64)", error);
            }
            if (id.empty())
                return line.Fail(idStart, "an achievement id", error);
            out.achievement = std::string(id);
            haveAchievement = true;
        }
        else if (keyword == "last")
        {
            // Needs no flag of its own: out.last was cleared at the start and is set only here.
            if (out.last)
                return line.Fail(keywordStart, "one 'last' line", error);
            out.last = true;
        }
        else if (keyword == "grid")
        {
            // The size has to be known before the first row, because every row is checked against
            // it as it is read. 'cell' and 'achievement' may be left out.
            if (!haveLevel)
                return line.Fail(keywordStart, "a 'level' line before 'grid'", error);
            if (!haveSize)
                return line.Fail(keywordStart, "a 'size' line before 'grid'", error);
            stage = Stage::kGrid;
        }
        else
        {
            return line.Fail(keywordStart, "'level', 'size', 'cell', 'achievement', 'last' or 'grid'", error);
        }
        // Shared by all keywords: nothing but a comment may follow the values. For 'grid' this
        // means that the first row starts on the next line.
        if (!line.AtEnd())
            return line.FailHere("the end of the line", error);
    }
    if (stage != Stage::kAfter)
    {
        error = file + ":" + std::to_string(lineNumber + 1) + ":1: expected " + (stage == Stage::kGrid ? "'end'" : "'grid'") +
                ", found end of file";
        return false;
    }
    return true;
}

bool ReadLevelGrid(const std::string& path, LevelGrid& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    // Asks for one byte more than the limit, which tells a file of exactly the limit from a larger
    // one without asking for its size. gcount then gives the true length, also when the read
    // stopped early at the end of the file.
    text.resize(kLevelMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kLevelMaxFileBytes)
    {
        error = path + ": larger than " + std::to_string(kLevelMaxFileBytes) + " bytes";
        return false;
    }
    return ParseLevelGrid(text, path, out, error);
}

std::string WriteLevelGrid(const LevelGrid& grid)
{
    std::ostringstream out;
    out << "level " << grid.number << "\n";
    out << "size " << grid.columns << " " << grid.rows << "\n";
    if (grid.cell != kLevelDefaultCell)
    {
        char text[32];
        // Nine significant digits bring back the same float. Over the allowed range this form has
        // no exponent and at most twelve digits, which is what Positive accepts: the smallest
        // cell, 0.01, is written as 0.00999999978.
        snprintf(text, sizeof(text), "%.9g", static_cast<double>(grid.cell));
        out << "cell " << text << "\n";
    }
    if (!grid.achievement.empty())
        out << "achievement " << grid.achievement << "\n";
    if (grid.last)
        out << "last\n";
    out << "grid\n";
    for (const std::string& row : grid.cells)
        out << row << "\n";
    out << "end\n";
    return out.str();
}

Vector2f LevelCellCentre(const LevelGrid& grid, int32_t column, int32_t row)
{
    // Rows count down from the top while y points up, hence the flip. With 9 rows and a cell of
    // 0.6, row 0 lies at y = 4.8 and row 8 at y = 0.
    return Vector2f(static_cast<float>(column) * grid.cell, static_cast<float>(grid.rows - 1 - row) * grid.cell);
}

// Merges neighbours within a row only, so a vertical wall gives one box per row. With a cell of
// 0.6, "#######" becomes one box at x = 1.8 that is 4.2 wide, and "#..o..#" becomes two boxes at x
// = 0 and x = 3.6.
std::vector<LevelBox> LevelObstacleRuns(const LevelGrid& grid)
{
    std::vector<LevelBox> runs;
    for (int32_t row = 0; row < grid.rows; ++row)
    {
        int32_t column = 0;
        while (column < grid.columns)
        {
            if (grid.At(column, row) != '#')
            {
                ++column;
                continue;
            }
            const int32_t first = column;
            while (column < grid.columns && grid.At(column, row) == '#')
                ++column;
            // `column` now stands one past the run, so the difference is the number of cells and
            // the last cell is column - 1.
            const int32_t count = column - first;
            const float y = static_cast<float>(grid.rows - 1 - row) * grid.cell;
            // The run's middle: halfway between its first and last cells' centres.
            const float x = static_cast<float>(first + column - 1) * 0.5f * grid.cell;
            runs.push_back({Vector2f(x, y), Vector2f(static_cast<float>(count) * grid.cell, grid.cell)});
        }
    }
    return runs;
}

// The order is part of the contract: a pickup's index here becomes its bit in LevelWorld's mask.
// The boxes are half a cell wide, so a cell of 0.6 gives a box of 0.3 with 0.15 free on each side.
std::vector<LevelBox> LevelPickupBoxes(const LevelGrid& grid)
{
    std::vector<LevelBox> boxes;
    const float half = grid.cell * 0.5f;
    for (int32_t row = 0; row < grid.rows; ++row)
    {
        for (int32_t column = 0; column < grid.columns; ++column)
        {
            if (grid.At(column, row) == 'o')
                boxes.push_back({LevelCellCentre(grid, column, row), Vector2f(half, half)});
        }
    }
    return boxes;
}

// Needs a grid with a start. In a default LevelGrid the start is at -1, -1, which would put the
// box outside the grid.
LevelBox LevelPieceBox(const LevelGrid& grid)
{
    const float half = grid.cell * 0.5f;
    return {LevelCellCentre(grid, grid.startColumn, grid.startRow), Vector2f(half, half)};
}
