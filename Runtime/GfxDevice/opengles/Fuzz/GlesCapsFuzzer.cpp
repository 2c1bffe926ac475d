// The capability rules over a scripted GL whose strings are the input: the
// first byte picks the level (1 to 12), the rest is the version string, the
// renderer string and the space-separated extensions, separated by newlines.
// Each string is its own exact-size copy, so a read past one is caught.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Turns one input into a set of GL answers, runs the capability setup against them and checks the
// limits that come out. The entry cuts the bytes into copies held in a local GlesCapsFuzzStrings,
// and a file-wide pointer lets the scripted GL functions read them. The table gets its names
// before the entry points are looked up in it, and the capability record is filled before the
// translation tables are built from it. Both the pointer and the print hook are cleared at the end
// of a run.
struct GlesCapsFuzzStrings
{
    std::unique_ptr<char[]> version;
    std::unique_ptr<char[]> renderer;
    std::vector<std::unique_ptr<char[]>> extensions;
    // The same bytes as the split list, kept whole for the GL_EXTENSIONS query; glGetStringi
    // answers from the split list.
    std::unique_ptr<char[]> allExtensions;
};
GlesCapsFuzzStrings* s_GlesCapsFuzz = nullptr;

// The terminator is the last byte of the allocation. A zero length gives one byte holding just the
// terminator, so a missing field still answers as a valid empty string.
std::unique_ptr<char[]> GlesCapsFuzzCopy(const char* begin, size_t length)
{
    auto copy = std::make_unique<char[]>(length + 1);
    std::copy(begin, begin + length, copy.get());
    copy[length] = '\0';
    return copy;
}

bool GlesCapsFuzzQuiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

KORVA_FUZZ_ENTRY(GlesCapsFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetConsolePrintHook(&GlesCapsFuzzQuiet);
    GLDeviceLevel level = 1 + data[0] % 12;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    std::vector<std::pair<const char*, size_t>> parts;
    size_t start = 0;
    // i runs up to length itself, so the end of the input closes a field as a newline does. The
    // text "a" alone gives one field and leaves start at 2, one past the length of 1.
    for (size_t i = 0; i <= length && parts.size() < 2; ++i)
        if (i == length || text[i] == '\n')
        {
            parts.emplace_back(text + start, i - start);
            start = i + 1;
        }
    while (parts.size() < 2)
        parts.emplace_back(text + length, 0);
    // Without this clamp a start of length + 1 would make length - restStart wrap around to a huge
    // size.
    const size_t restStart = start < length ? start : length;

    GlesCapsFuzzStrings strings;
    strings.version = GlesCapsFuzzCopy(parts[0].first, parts[0].second);
    strings.renderer = GlesCapsFuzzCopy(parts[1].first, parts[1].second);
    strings.allExtensions = GlesCapsFuzzCopy(text + restStart, length - restStart);
    for (size_t i = restStart; i < length;)
    {
        size_t end = i;
        while (end < length && text[end] != ' ')
            ++end;
        // A run of spaces adds no empty entry: "a  b" gives two extensions.
        if (end > i)
            strings.extensions.push_back(GlesCapsFuzzCopy(text + i, end - i));
        i = end + 1;
    }
    s_GlesCapsFuzz = &strings;

    GLESRecordingTable table(false);
    table.SetLogArguments(false);
    for (const char* name : {"glGetString", "glGetStringi", "glGetIntegerv"})
        table.AddName(name);
    table.Script<kGLES_glGetString>(
        [](GLenum name) -> const GLubyte*
        {
            switch (name)
            {
            case GL_VERSION:
                return reinterpret_cast<const GLubyte*>(s_GlesCapsFuzz->version.get());
            case GL_RENDERER:
            case GL_VENDOR:
                return reinterpret_cast<const GLubyte*>(s_GlesCapsFuzz->renderer.get());
            case GL_EXTENSIONS:
                return reinterpret_cast<const GLubyte*>(s_GlesCapsFuzz->allExtensions.get());
            default:
                return nullptr;
            }
        });
    table.Script<kGLES_glGetStringi>(
        [](GLenum, GLuint index) -> const GLubyte*
        {
            return index < s_GlesCapsFuzz->extensions.size() ? reinterpret_cast<const GLubyte*>(s_GlesCapsFuzz->extensions[index].get())
                                                             : nullptr;
        });
    // The same byte also picks the level, so the two are tied: 0x44 is 68, giving major 4 and
    // level 9 (68 % 12 is 8).
    const int major = data[0] >> 4;
    table.Script<kGLES_glGetIntegerv>(
        [major](GLenum name, GLint* value)
        {
            // Names not handled here answer their own low byte, a repeatable value from 0 to 255.
            // GL_MAX_VERTEX_ATTRIBS, 0x8869, answers 105, well above the 15 checked below.
            if (name == GL_NUM_EXTENSIONS)
                *value = static_cast<GLint>(s_GlesCapsFuzz->extensions.size());
            else if (name == GL_MAJOR_VERSION)
                *value = major;
            else
                *value = static_cast<GLint>(name & 0xFF);
        });

    auto caps = std::make_unique<GraphicsCaps>();
    GLESApi api;
    api.LoadEntryPoints(level, &GLESRecordingTable::Lookup, &table);
    // Kept because level is handed to InitGLESCaps and compared with this value afterwards.
    const GLDeviceLevel requested = level;
    InitGLESCaps(api, *caps, level);
    KORVA_FUZZ_CHECK(level >= 1 && level <= requested, "the running level never exceeds the requested one");
    KORVA_FUZZ_CHECK(caps->gles.isPowerVR, "every device counts as PowerVR");
    KORVA_FUZZ_CHECK(caps->maxTexUnits <= 32 && caps->gles.maxVertexAttributes <= 15, "limits are clamped");
    KORVA_FUZZ_CHECK(caps->gles.supportedProgramTypeCount >= 1 && caps->gles.supportedProgramTypeCount <= 3, "program types");
    GLESTranslationTables tables;
    tables.Build(*caps, level);
    s_GlesCapsFuzz = nullptr;
    SetConsolePrintHook(nullptr);
    return 0;
}
