/*
 * Serialises the capability record by appending JSON text to one string. WriteCapsJson expands the
 * header's field lists into calls on a CapsJsonObject, which places keys and commas, then nests
 * the gles block and, given tables, adds the format records and index maps. Nested objects share
 * the output string by reference, so call order is text order and an inner object must end before
 * its parent gets another key.
 */
#include "tools/GlesInfo/GlesCapsJson.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
void CapsJsonString(std::string& out, const char* text)
{
    out += '"';
    for (const char* at = text; *at != '\0'; ++at)
    {
        // Unsigned, since a byte from 0x80 up could otherwise be negative and be taken for a
        // control character below.
        const auto c = static_cast<unsigned char>(*at);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += static_cast<char>(c);
    }
    out += '"';
}

template <typename T> void CapsJsonValue(std::string& out, T value)
{
    // Flags are written as the numbers 1 and 0, not as JSON true and false.
    if constexpr (std::is_same_v<T, bool>)
        out += value ? "1" : "0";
    else if constexpr (std::is_floating_point_v<T>)
    {
        char text[32];
        // One decimal is kept even for whole numbers: 16 gives 16.0 and 0.26 gives 0.3.
        std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
        out += text;
    }
    else
        out += std::to_string(value);
}

// The constructor opens the brace and End closes it; no destructor does, so End must be called
// once, after the last member. The indent is that of the closing brace, and members sit two spaces
// deeper.
class CapsJsonObject
{
public:
    CapsJsonObject(std::string& out, const char* indent) : m_Out(out), m_Indent(indent) { m_Out += "{\n"; }
    void Key(const char* name)
    {
        // The comma goes before each key but the first, so none is left hanging before the closing
        // brace.
        if (!m_First)
            m_Out += ",\n";
        m_First = false;
        m_Out += m_Indent;
        m_Out += "  ";
        CapsJsonString(m_Out, name);
        m_Out += ": ";
    }
    template <typename T> void Value(const char* name, T value)
    {
        Key(name);
        CapsJsonValue(m_Out, value);
    }
    void String(const char* name, const char* value)
    {
        Key(name);
        CapsJsonString(m_Out, value);
    }
    template <typename T> void Array(const char* name, const T* values, int count)
    {
        Key(name);
        m_Out += '[';
        for (int i = 0; i < count; ++i)
        {
            if (i != 0)
                m_Out += ", ";
            CapsJsonValue(m_Out, values[i]);
        }
        m_Out += ']';
    }
    void End()
    {
        m_Out += '\n';
        m_Out += m_Indent;
        m_Out += '}';
    }

private:
    std::string& m_Out;
    const char* m_Indent;
    bool m_First = true;
};
} // namespace

std::string WriteCapsJson(const GraphicsCaps& caps, const GLESTranslationTables* tables)
{
    std::string out;
    CapsJsonObject root(out, "");
#define KORVA_CAPS_S(name) root.String(#name, caps.name.c_str());
#define KORVA_CAPS_V(name) root.Value(#name, caps.name);
#define KORVA_CAPS_A(name, count) root.Array(#name, caps.name, count);
    KORVA_GRAPHICS_CAPS_FIELDS(KORVA_CAPS_S, KORVA_CAPS_V, KORVA_CAPS_A)
#undef KORVA_CAPS_S
#undef KORVA_CAPS_V
#undef KORVA_CAPS_A
    root.Key("gles");
    {
        CapsJsonObject gles(out, "  ");
#define KORVA_CAPS_V(name) gles.Value(#name, caps.gles.name);
#define KORVA_CAPS_A(name, count) gles.Array(#name, caps.gles.name, count);
        KORVA_GRAPHICS_CAPS_GLES_FIELDS(KORVA_CAPS_V, KORVA_CAPS_A)
#undef KORVA_CAPS_V
#undef KORVA_CAPS_A
        gles.End();
    }
    if (tables != nullptr)
    {
        root.Key("formats");
        out += "[\n";
        for (int i = 0; i < GLESTranslationTables::kFormatCount; ++i)
        {
            const GLESFormatRecord& r = tables->GetFormat(static_cast<uint32_t>(i));
            char line[160];
            // Six %u values of at most ten digits each fit the buffer with room to spare. The last
            // record gets no comma.
            std::snprintf(line, sizeof(line), "    [%u, %u, %u, %u, %u, %u]%s\n", r.internalFormat, r.externalFormat, r.type, r.flags,
                          r.swizzle, r.bytes, i + 1 < GLESTranslationTables::kFormatCount ? "," : "");
            out += line;
        }
        out += "  ]";
        uint32_t textureFormats[GLESTranslationTables::kTextureFormatCount];
        uint32_t textureFormatsSRGB[GLESTranslationTables::kTextureFormatCount];
        for (int i = 0; i < GLESTranslationTables::kTextureFormatCount; ++i)
        {
            textureFormats[i] = tables->GetTextureFormatIndex(i, false);
            textureFormatsSRGB[i] = tables->GetTextureFormatIndex(i, true);
        }
        uint32_t renderTextureFormats[GLESTranslationTables::kRenderTextureFormatCount];
        for (int i = 0; i < GLESTranslationTables::kRenderTextureFormatCount; ++i)
            renderTextureFormats[i] = tables->GetRenderTextureFormatIndex(i, false);
        uint32_t targets[7];
        // Slots 0 and 1 hold framebuffer targets and slots 2 to 6 texture targets; the index is
        // passed on unshifted, so GetTextureTarget is asked for 2 to 6.
        for (int i = 0; i < 7; ++i)
            targets[i] = i < 2 ? tables->GetFramebufferTarget(i) : tables->GetTextureTarget(i);
        root.Array("textureFormatMap", textureFormats, GLESTranslationTables::kTextureFormatCount);
        root.Array("textureFormatMapSRGB", textureFormatsSRGB, GLESTranslationTables::kTextureFormatCount);
        root.Array("renderTextureFormatMap", renderTextureFormats, GLESTranslationTables::kRenderTextureFormatCount);
        root.Array("targets", targets, 7);
    }
    root.End();
    out += '\n';
    return out;
}
