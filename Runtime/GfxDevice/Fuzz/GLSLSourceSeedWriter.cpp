// Writes the GLSL source entry's seed corpus: combined sources with stage
// blocks, nesting, longer names and unclosed blocks, for each stage name, and
// parameter names with and without "[0]".

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds()
{
    const std::vector<std::string> sources = {
        "uniform vec4 _Color;\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n",
        "#ifdef FRAGMENT\n#if defined(A)\nfloat a;\n#endif\n#ifndef B\nfloat b;\n#endif\n#endif\ntail",
        "#ifdef VERTEXCOLOR\nx\n#endif\n#ifdef VERTEX\ty\n#endif",
        "#ifdef GEOMETRY\nunclosed",
        "#ifdef HULL\nh\n#endif#ifdef HULL\ni\n#endif",
        "_MainTex_ST[0]",
        "a[0]",
    };
    SeedCorpus seeds;
    for (const std::string& source : sources)
    {
        for (uint8_t selector : {uint8_t(0), uint8_t(1 + 32), uint8_t(2 + 64), uint8_t(3), uint8_t(4 + 128)})
        {
            SeedInput input{selector};
            AppendText(input, source);
            seeds.push_back(input);
        }
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(GLSLSourceSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
