// Writes the capability entry's seed corpus from what this machine's Mesa
// answers: its version, renderer and extension strings, at every level.

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/EAGL/EAGL.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Asks a live GLES3 context for its strings and joins them into the layout the capability entry
// parses: a selector byte, version, renderer, then extensions. Without a usable context the fixed
// version and renderer stand in and the extension list stays empty. The same text is repeated
// behind several selector bytes, and one minimal seed is added last.
SeedCorpus MakeGlesCapsSeeds()
{
    std::string error;
    std::unique_ptr<EAGL::Context> context(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
    std::string version = "OpenGL ES 3.2 Mesa";
    std::string renderer = "llvmpipe";
    std::string extensions;
    if (context != nullptr && EAGL::SetCurrentContext(context.get()))
    {
        version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
            extensions +=
                std::string(i != 0 ? " " : "") + reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // The context is made non-current before it is destroyed below; the strings are already
        // copied out by then.
        EAGL::SetCurrentContext(nullptr);
    }
    context.reset();
    SeedCorpus seeds;
    // Levels 1 to 12 with GL majors 3 and 4 (the byte's high half).
    for (uint8_t selector : {uint8_t(0x30), uint8_t(0x31), uint8_t(0x32), uint8_t(0x33), uint8_t(0x44), uint8_t(0x49), uint8_t(0x3B)})
    {
        SeedInput input{selector};
        AppendText(input, version + "\n" + renderer + "\n" + extensions);
        seeds.push_back(input);
    }
    // A version without a number, an empty renderer and no extensions; 0x31 is 49, so level 2 and
    // major 3.
    SeedInput bare{uint8_t(0x31)};
    AppendText(bare, "OpenGL ES\n\n");
    seeds.push_back(bare);
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(GlesCapsSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeGlesCapsSeeds(); });
}
