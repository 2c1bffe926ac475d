// chartablegen: writes the runtime's character-property tables from the
// Unicode Character Database's "UnicodeData.txt".

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/CharTableGen/CharTables.h"
#include "tools/CharTableGen/UnicodeData.h"
#include "tools/ToolVersion/ToolVersion.h"

using namespace korva::chartablegen;

int main(int argc, char** argv)
{
    const bool help = argc == 2 && std::string(argv[1]) == "--help";
    if (argc == 2 && std::string(argv[1]) == "--version")
    {
        std::cout << GetToolVersionLine("chartablegen") << "\n";
        return 0;
    }
    if (argc != 3)
    {
        // --help to standard output; a usage error to standard error.
        (help ? std::cout : std::cerr) << "usage: chartablegen <UnicodeData.txt> <output.inc>\n"
                                          "       chartablegen --help | --version\n"
                                          "example (from the repository root, after cmake --build --preset release --target "
                                          "chartablegen):\n"
                                          "  build/release/tools/CharTableGen/chartablegen /usr/share/unicode/UnicodeData.txt "
                                          "/tmp/CharTables.inc\n";
        return help ? 0 : 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        std::cerr << argv[1] << ": cannot be opened\n";
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();

    std::vector<UnicodeRecord> records;
    std::string error;
    CharTables tables;
    if (!ParseUnicodeData(text.str(), records, error) || !BuildCharTables(records, tables, error))
    {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    const std::string source = WriteCharTablesSource(tables, "Written by chartablegen from UnicodeData.txt; do not edit.");
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    if (!(output << source) || !output.flush())
    {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    std::cout << "chartablegen: " << records.size() << " records, " << tables.numericValues.size() - 1 << " numeric values, wrote "
              << argv[2] << "\n";
    return 0;
}
