// The fuzz entry of the runtime's text readers: UTF-8 and UTF-16 conversion,
// the case-insensitive comparison, wildcard matching, decimal digit strings and
// the double parser. The entry checks the round trip of every valid UTF-8
// input and that a text equals itself, and aborts when either fails.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icalls/mscorlib/System/Decimal.h"
#include "icalls/mscorlib/System/Double.h"
#include "utils/PathUtils.h"
#include "utils/StringUtils.h"

using tarvic::utils::StringUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const tarvic::utils::Utf16String units = StringUtils::Utf8ToUtf16(bytes, size);
    if (!units.empty() && StringUtils::Utf16ToUtf8(units) != std::string(bytes, size))
        std::abort();

    std::vector<char16_t> raw(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        raw[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    StringUtils::Utf16ToUtf8(raw.data(), static_cast<int32_t>(size / 2));
    StringUtils::Utf16ToUtf8(tarvic::utils::Utf16String(raw.data(), size / 2));

    const std::string text(bytes, size);
    const std::string terminated = text.c_str();
    if (!StringUtils::CaseInsensitiveEquals(terminated.c_str(), terminated.c_str()))
        std::abort();
    const std::string firstHalf = text.substr(0, size / 2);
    const std::string secondHalf = text.substr(size / 2);
    StringUtils::CaseInsensitiveEquals(std::string(firstHalf.c_str()).c_str(), std::string(secondHalf.c_str()).c_str());
    tarvic::utils::MatchWildcard(firstHalf, tarvic::utils::CollapseWildcards(secondHalf));
    tarvic::utils::MatchWildcard(secondHalf, firstHalf);

    tarvic::icalls::mscorlib::System::DecimalValue value{};
    tarvic::icalls::mscorlib::System::Decimal::StringToDecimal(&value, raw.data(), static_cast<int32_t>(size / 2),
                                                               size > 0 ? static_cast<int32_t>(data[0] % 40) - 4 : 0,
                                                               static_cast<int32_t>(size & 1));
    double parsed = 0;
    tarvic::icalls::mscorlib::System::Double::ParseImpl(terminated.c_str(), &parsed);
    return 0;
}

namespace
{
std::string Utf16Bytes(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text)
    {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}
} // namespace

// Seeds made by our own conversions: mixed-script UTF-8, UTF-16 units with
// surrogates, wildcard pairs and digit strings.
std::vector<std::string> MakeTextSeedCorpus()
{
    const std::u16string samples[] = {
        u"plain ascii",
        u"K\u00F6rva \u00E9t\u00E9 STRASSE strasse",
        u"\u041F\u0440\u0438\u0432\u0435\u0442 \u03A9 \u2126",
        u"\xD83D\xDE00 smile \xD83C\xDFAE",
        u"\u10A0\u10C5 \uFF21\uFF3A",
    };
    std::vector<std::string> corpus;
    for (const std::u16string& sample : samples)
    {
        corpus.push_back(StringUtils::Utf16ToUtf8(sample));
        corpus.push_back(Utf16Bytes(sample));
    }
    corpus.push_back("a*b?c.txt*.*");
    corpus.push_back("mississippim*iss*ppi");
    corpus.push_back(Utf16Bytes(u"12345678901234567890123456789012345"));
    corpus.push_back(Utf16Bytes(u"000000000000000000000000000001"));
    corpus.push_back("-2.5e-3");
    return corpus;
}

#if defined(KORVA_FUZZER_STANDALONE_MAIN)
#include <dirent.h>
#include <sys/stat.h>

namespace
{
bool RunFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

bool WriteSeeds(const std::string& folder)
{
    const std::vector<std::string> corpus = MakeTextSeedCorpus();
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        const std::string path = folder + "/seed" + std::to_string(i) + ".text";
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr || fwrite(corpus[i].data(), 1, corpus[i].size(), file) != corpus[i].size())
        {
            if (file != nullptr)
                fclose(file);
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        fclose(file);
    }
    printf("%zu seeds written to %s\n", corpus.size(), folder.c_str());
    return true;
}

// Deterministic mutations of a seed: cuts and byte flips.
void RunMutations(const std::string& seed, uint32_t& state)
{
    for (size_t cut = 0; cut <= seed.size(); ++cut)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seed.data()), cut);
    for (int round = 0; round < 64; ++round)
    {
        std::string mutated = seed;
        for (int flips = 0; flips < 3 && !mutated.empty(); ++flips)
        {
            state = state * 1664525u + 1013904223u;
            mutated[(state >> 8) % mutated.size()] = static_cast<char>(state >> 24);
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(mutated.data()), mutated.size());
    }
}
} // namespace

// Runs each file given (every file of a folder given) through the entry, with
// cuts and flips of each; --write-seeds FOLDER writes the seeds first.
int main(int argc, char** argv)
{
    int failures = 0;
    int runs = 0;
    uint32_t state = 12345;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--write-seeds" && i + 1 < argc)
        {
            failures += WriteSeeds(argv[++i]) ? 0 : 1;
            continue;
        }
        std::vector<std::string> paths;
        struct stat info;
        if (stat(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            DIR* folder = opendir(argument.c_str());
            while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr)
            {
                const std::string path = argument + "/" + entry->d_name;
                if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    paths.push_back(path);
            }
            if (folder != nullptr)
                closedir(folder);
        }
        else
        {
            paths.push_back(argument);
        }
        for (const std::string& path : paths)
        {
            ++runs;
            if (!RunFile(path))
            {
                ++failures;
                continue;
            }
            FILE* file = fopen(path.c_str(), "rb");
            std::string seed;
            char buffer[4096];
            size_t got;
            while (file != nullptr && (got = fread(buffer, 1, sizeof(buffer), file)) > 0)
                seed.append(buffer, got);
            if (file != nullptr)
                fclose(file);
            RunMutations(seed, state);
        }
    }
    printf("ran %d inputs with their mutations through the text fuzz entry, %d failures\n", runs, failures);
    return failures == 0 && runs > 0 ? 0 : 1;
}
#endif
