#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game's own texts, Content/Game/strings.txt:
//
//   languages           the language selector's labels, in index order
//   en English
//   fr Français
//   end
//   plain intro1 Ready?             one text in every language (the intro)
//   text menu.play                  a localized text: one line per language,
//   en Play                         in the order of the languages block
//   fr Jouer
//   end
//
// '#' starts a comment line; texts are UTF-8, taken to the end of the line.

struct StringsLanguage
{
    std::string code;
    std::string label;
    int32_t line = 0;
};

struct StringsEntry
{
    std::string code;
    std::string text;
    int32_t line = 0;
};

struct StringsPlain
{
    std::string key;
    std::string text;
    int32_t line = 0;
};

struct StringsText
{
    std::string key;
    std::vector<StringsEntry> entries;
    int32_t line = 0;
};

struct StringsFile
{
    std::vector<StringsLanguage> languages;
    std::vector<StringsPlain> plains;
    std::vector<StringsText> texts;
};

// False with "<file>:<line>:<column>: expected <what>, found '<c>'".
bool ParseStringsFile(std::string_view text, const std::string& file, StringsFile& out, std::string& error);
bool ReadStringsFile(const std::string& path, StringsFile& out, std::string& error);
