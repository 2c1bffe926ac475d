/*
 * Builds a small package in memory and serialises it, so a test can feed package bytes to the
 * reader or linker without a file on disk. MakePackageBytes wraps the graph from MakeGraph in a
 * Package and passes it to WritePackage. The UID constants are how a test names the inputs and
 * outputs afterwards.
 */
#pragma once

#include <cstring>
#include <string>

#include "Platform/Substance/Substance.h"

// The test-side package: one graph with a size, a seed and a float input and
// two outputs, a horizontal gradient and a checker that reads "$randomseed".
namespace SubstanceSamples
{
constexpr uint32_t kSizeUID = 1;
constexpr uint32_t kSeedUID = 2;
constexpr uint32_t kAmountUID = 3;
constexpr uint32_t kGradientUID = 10;
constexpr uint32_t kCheckerUID = 11;

// Defaults are stored as 32-bit words, so a float goes in by its bit pattern: 0.5f becomes
// 0x3F000000, not 0.
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline Substance::PackageGraph MakeGraph(const std::string& name, int sizeLog2 = 3)
{
    Substance::PackageGraph graph;
    graph.name = name;
    Substance::PackageInput size;
    size.uid = kSizeUID;
    size.type = 8;
    size.name = "$outputsize";
    // The size is an exponent for each side: the default 3 means 8 by 8 pixels.
    size.defaultValue[0] = static_cast<uint32_t>(sizeLog2);
    size.defaultValue[1] = static_cast<uint32_t>(sizeLog2);
    Substance::PackageInput seed;
    seed.uid = kSeedUID;
    seed.type = 4;
    seed.name = "$randomseed";
    Substance::PackageInput amount;
    amount.uid = kAmountUID;
    amount.type = 0;
    amount.name = "amount";
    amount.defaultValue[0] = FloatBits(0.5f);
    graph.inputs = {size, seed, amount};
    Substance::PackageOutput gradient;
    gradient.uid = kGradientUID;
    gradient.generator = Substance::kGeneratorLinearGradient;
    const uint8_t blue[4] = {0x10, 0x20, 0xF0, 0xFF}, yellow[4] = {0xF0, 0xE0, 0x10, 0xFF};
    std::memcpy(gradient.colorA, blue, 4);
    std::memcpy(gradient.colorB, yellow, 4);
    Substance::PackageOutput checker;
    checker.uid = kCheckerUID;
    checker.generator = Substance::kGeneratorChecker;
    const uint8_t black[4] = {0, 0, 0, 0xFF}, white[4] = {0xFF, 0xFF, 0xFF, 0x80};
    std::memcpy(checker.colorA, black, 4);
    std::memcpy(checker.colorB, white, 4);
    // Four cells across the default 8 pixels make squares of 2 pixels, which the pixel tests count
    // on.
    checker.cells = 4;
    checker.reads = {"$randomseed"};
    graph.outputs = {gradient, checker};
    return graph;
}

inline std::vector<uint8_t> MakePackageBytes(int sizeLog2 = 3)
{
    Substance::Package package;
    package.graphs.push_back(MakeGraph("Sample", sizeLog2));
    return Substance::WritePackage(package);
}
} // namespace SubstanceSamples
