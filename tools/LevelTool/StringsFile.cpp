/*
 * Reads the game's line-based texts into a StringsFile, stopping at the first mistake with a
 * message that names the file, line and column. ReadStringsFile loads the bytes under a size cap
 * and hands them to ParseStringsFile, which walks the lines once and remembers whether it is
 * outside a block, among the languages or inside one text. A line is trimmed and checked as UTF-8
 * before its first word decides what it is. The languages block has to come before the first text
 * block, because the codes in a text are checked against it.
 */
#include "tools/LevelTool/StringsFile.h"

#include <cstdio>
#include <fstream>
#include <set>

namespace
{
constexpr size_t kStringsMaxFileBytes = 1u << 20;
constexpr size_t kStringsMaxLanguages = 64;

// Bytes outside printable ASCII appear in hex, so the first byte of a broken sequence such as 0xC3
// shows as '\xc3' and the message itself stays plain ASCII.
std::string ShownStringsCharacter(std::string_view line, size_t position)
{
    if (position >= line.size())
        return "end of line";
    const unsigned char u = static_cast<unsigned char>(line[position]);
    if (u >= 0x20 && u < 0x7f)
        return std::string("'") + line[position] + "'";
    char text[16];
    snprintf(text, sizeof(text), "'\\x%02x'", u);
    return text;
}

// The column is the byte offset plus one, so a two-byte letter before the mistake counts as two
// columns. The result is false in every case, which lets the parser report and leave in one return
// statement.
bool StringsFail(const std::string& file, int32_t line, std::string_view text, size_t position, const std::string& what, std::string& error)
{
    error = file + ":" + std::to_string(line) + ":" + std::to_string(position + 1) + ": expected " + what + ", found " +
            ShownStringsCharacter(text, position);
    return false;
}

bool IsKeyCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// The first byte at which the text stops being well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or its size; control
// characters other than tab are refused too.
size_t FirstBadByte(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
        {
            if (c < 0x20 && c != '\t')
                return i;
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if ((c & 0xe0) == 0xc0)
        {
            length = 2;
            code = c & 0x1f;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            length = 3;
            code = c & 0x0f;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            length = 4;
            code = c & 0x07;
        }
        else
        {
            // A continuation byte without a lead (0x80 to 0xBF) or a byte from 0xF8 up ends here.
            return i;
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // line is never indexed past it.
        if (i + length > text.size())
            return i;
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return i;
            code = (code << 6) | (next & 0x3f);
        }
        // The smallest code that needs this length. C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes;
        // C0 AF gives 0x2F, below 0x80, and is refused as overlong.
        const uint32_t least = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return i;
        i += length;
    }
    return text.size();
}

// The key word at position: at least one key character up to a blank or the end.
bool ReadKey(std::string_view line, size_t& position, std::string& key)
{
    const size_t start = position;
    while (position < line.size() && IsKeyCharacter(line[position]))
        ++position;
    // Filled in even when the result is false: the parser still compares the word, and position
    // stays on the byte that stopped it, for the message.
    key = std::string(line.substr(start, position - start));
    return position > start && (position == line.size() || line[position] == ' ');
}
} // namespace

bool ParseStringsFile(std::string_view text, const std::string& file, StringsFile& out, std::string& error)
{
    out = StringsFile();
    enum class Block
    {
        kNone,
        kLanguages,
        kText
    };
    Block block = Block::kNone;
    int32_t blockLine = 0;
    std::set<std::string> keys;
    std::set<std::string> codes;
    int32_t number = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // With no final newline, end is the text's size and start goes one past it, which ends the
        // loop. A final newline adds no empty extra line to the count.
        start = end + 1;
        ++number;
        // The carriage return of a CRLF ending has to go before FirstBadByte, which would refuse
        // it as a control character.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const size_t bad = FirstBadByte(line);
        if (bad < line.size())
            return StringsFail(file, number, line, bad, "UTF-8 text", error);
        if (line.empty() || line[0] == '#')
            continue;
        // Only a bare "end" closes a block. Inside one, "end" followed by text is read as a
        // language code like any other word.
        if (line == "end")
        {
            if (block == Block::kNone)
                return StringsFail(file, number, line, 0, "'languages', 'plain' or 'text'", error);
            block = Block::kNone;
            continue;
        }
        size_t position = 0;
        std::string word;
        const bool wordEnds = ReadKey(line, position, word);
        // Inside a block the first word is a code, whatever it spells: "plain" and "text" have no
        // special meaning until the block ends.
        if (block != Block::kNone)
        {
            // "<code> <text>", the text possibly empty.
            if (!wordEnds)
                return StringsFail(file, number, line, position, "a language code and its text", error);
            // One blank separates code and text, and further blanks belong to the text. Without
            // the size test, substr would throw for a code that stands alone.
            const std::string rest = position < line.size() ? std::string(line.substr(position + 1)) : std::string();
            if (block == Block::kLanguages)
            {
                if (codes.count(word) != 0)
                    return StringsFail(file, number, line, 0, "a language not listed before", error);
                if (out.languages.size() == kStringsMaxLanguages)
                    return StringsFail(file, number, line, 0, "at most " + std::to_string(kStringsMaxLanguages) + " languages", error);
                codes.insert(word);
                out.languages.push_back({word, rest, number});
            }
            else
            {
                if (codes.count(word) == 0)
                    return StringsFail(file, number, line, 0, "a code of the languages block", error);
                // texts.back() exists here, as kText is set only right after a text is added.
                for (const StringsEntry& entry : out.texts.back().entries)
                {
                    if (entry.code == word)
                        return StringsFail(file, number, line, 0, "one line per language", error);
                }
                out.texts.back().entries.push_back({word, rest, number});
            }
            continue;
        }
        // "languages" with a bad character after it passes, to get the more exact message below.
        if (!wordEnds && word != "languages")
            return StringsFail(file, number, line, position, "'languages', 'plain' or 'text'", error);
        if (word == "languages")
        {
            if (position != line.size())
                return StringsFail(file, number, line, position, "the end of the line", error);
            if (!out.languages.empty() || !out.texts.empty())
                return StringsFail(file, number, line, 0, "one languages block before the texts", error);
            block = Block::kLanguages;
            blockLine = number;
            continue;
        }
        if (word != "plain" && word != "text")
            return StringsFail(file, number, line, 0, "'languages', 'plain' or 'text'", error);
        if (position == line.size())
            return StringsFail(file, number, line, position, "a key (letters, digits, '.', '_' or '-')", error);
        ++position;
        std::string key;
        const size_t keyStart = position;
        const bool keyEnds = ReadKey(line, position, key);
        if (key.empty() || (word == "text" && position != line.size()) || (word == "plain" && !keyEnds))
            return StringsFail(file, number, line, key.empty() ? keyStart : position, "a key (letters, digits, '.', '_' or '-')", error);
        // Plain and localized texts share one set of keys, so "plain a" and "text a" clash.
        if (!keys.insert(key).second)
            return StringsFail(file, number, line, keyStart, "a key not used before", error);
        if (word == "plain")
        {
            // Trailing blanks are already trimmed, so this catches a key with nothing after it.
            if (position + 1 >= line.size())
                return StringsFail(file, number, line, line.size(), "a text", error);
            out.plains.push_back({key, std::string(line.substr(position + 1)), number});
            continue;
        }
        if (out.languages.empty())
            return StringsFail(file, number, line, 0, "the languages block before the texts", error);
        out.texts.push_back({key, {}, number});
        block = Block::kText;
        blockLine = number;
    }
    if (block != Block::kNone)
    {
        // The error is placed at the start of the line after the last one and names the line that
        // opened the block.
        error = file + ":" + std::to_string(number + 1) + ":1: expected 'end' of the block of line " + std::to_string(blockLine) +
                ", found end of file";
        return false;
    }
    return true;
}

bool ReadStringsFile(const std::string& path, StringsFile& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    // One byte more than the limit is requested: a file of exactly 1048576 bytes passes, and a
    // longer one shows by filling the extra byte without being read whole.
    text.resize(kStringsMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, so gcount, not the stream's state, gives the real
    // length.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kStringsMaxFileBytes)
    {
        error = path + ": larger than " + std::to_string(kStringsMaxFileBytes) + " bytes";
        return false;
    }
    return ParseStringsFile(text, path, out, error);
}
