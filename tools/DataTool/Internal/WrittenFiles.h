#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list of the files a build wrote into a data folder, kept in that folder so
// that the next build removes only those: never a file the user put there.

constexpr const char* kWrittenFilesListName = ".korva-data-files";

// A name that may be joined to a folder without leaving it: parts between "/"
// that are neither empty, "." nor "..", and no control character or "\\".
bool IsSafeRelativeName(std::string_view name);

// The tool's own file names in a data folder: globalgamemanagers(.assets),
// "korva default resources", data.korva3d, level<digits>, sharedassets<digits>
// .assets and .stream, and movies, "Raw/" and a safe relative name.
bool IsBuildOutputName(std::string_view name);

// The list's text: a comment line, then one name a line.
std::string FormatWrittenFilesList(const std::vector<std::string>& names);
// The names of the list that are the tool's own file names, in order, once each;
// blank lines, comments and any other line are skipped, so a damaged list can
// only make a build remove fewer files.
std::vector<std::string> ParseWrittenFilesList(std::string_view text);
