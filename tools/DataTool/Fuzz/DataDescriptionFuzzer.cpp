// The description parser over any bytes: it answers, never crashes, and what it
// accepts is a description the builder can rely on; its settings are applied
// to a stored object of every field kind, which stays well formed, and its
// script blocks' fields are encoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "tools/DataTool/DataTool.h"
#include "tools/DataTool/Internal/ScriptFields.h"
#include "tools/DataTool/Internal/StoredFields.h"
#include "tools/DataTool/Tests/Common/StoredFieldSample.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The settings an input gives, applied to a stored object of every field kind
// as the builder applies them to the managers.
void ApplySettings(const DataDescription& description)
{
    // Made once and kept for the process: the entry runs until it is stopped.
    static TypeTree* s_Tree = nullptr;
    static std::vector<uint8_t>* s_Bytes = nullptr;
    if (s_Tree == nullptr)
    {
        StoredFieldSample sample;
        s_Tree = new TypeTree();
        s_Bytes = new std::vector<uint8_t>();
        BuildObjectTypeTree(sample, "StoredFieldSample", *s_Tree);
        WriteObjectBytes(sample, *s_Bytes);
    }
    std::vector<uint8_t> bytes = *s_Bytes;
    const auto apply = [&bytes](const std::vector<DataSetting>& settings)
    {
        for (const DataSetting& setting : settings)
        {
            std::string expectation;
            const std::vector<std::string> values = setting.values.empty() ? std::vector<std::string>{setting.value} : setting.values;
            const StoredFieldResult result = SetStoredField(*s_Tree, bytes, setting.field, values, expectation);
            KORVA_FUZZ_CHECK(result != StoredFieldResult::kCorrupt, "a rewritten object still follows its tree");
        }
    };
    apply(description.settings);
    // A scene's settings blocks patch its own managers the same way.
    for (const DataScene& scene : description.scenes)
    {
        for (const DataSceneSettings& block : scene.settings)
        {
            KORVA_FUZZ_CHECK(!block.managerClass.empty(), "a settings block names its class");
            apply(block.settings);
        }
    }
}
// The fields of a script block encoded as the builder encodes them, every
// reference resolving; a refusal names the file and line.
void EncodeScript(const DataScript& script)
{
    const DataReferenceResolver resolve = [](const std::string&, int32_t& fileID, int64_t& pathID)
    {
        fileID = 0;
        pathID = 1;
        return true;
    };
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeDataScriptFields(script.fields, resolve, "fuzz.txt", bytes, error))
        KORVA_FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0, "a field error names the file and line");
}
} // namespace

KORVA_FUZZ_ENTRY(DataDescriptionFuzzer)(const uint8_t* data, size_t size)
{
    DataDescription description;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseDataDescription(text, "fuzz.txt", description, error))
    {
        KORVA_FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0, "an error names the file and line");
        return 0;
    }
    ApplySettings(description);
    for (const DataScene& scene : description.scenes)
    {
        KORVA_FUZZ_CHECK(!scene.path.empty(), "a scene has a path");
        for (size_t i = 0; i < scene.objects.size(); ++i)
        {
            const DataGameObject& object = scene.objects[i];
            KORVA_FUZZ_CHECK(!object.name.empty(), "a game object has a name");
            KORVA_FUZZ_CHECK(object.parent >= -1 && object.parent < static_cast<int>(i), "a parent comes earlier");
            KORVA_FUZZ_CHECK(object.layer >= 0 && object.layer <= 31, "a layer is in range");
            for (const DataScript& script : object.scripts)
                EncodeScript(script);
        }
        for (const DataComponent& asset : scene.assets)
        {
            if (asset.className != "Font")
                continue;
            const DataFontOptions& font = asset.font;
            KORVA_FUZZ_CHECK(font.size >= 1 && font.size <= 500, "a font size is in range");
            KORVA_FUZZ_CHECK(!font.file.empty() || (!font.isStatic && !font.names.empty()), "a font has a file or names");
            KORVA_FUZZ_CHECK(font.isStatic == !font.characters.empty(), "a static font has characters");
            for (size_t c = 0; c < font.characters.size(); ++c)
            {
                const uint16_t ch = font.characters[c];
                KORVA_FUZZ_CHECK(ch >= 32 && (ch < 0xD800 || ch > 0xDFFF), "a static font's character has a record of its own");
                KORVA_FUZZ_CHECK(c == 0 || font.characters[c - 1] < ch, "a static font's characters ascend, each once");
            }
        }
    }
    for (const DataScriptAsset& asset : description.scriptAssets)
        EncodeScript(asset.script);
    return 0;
}
