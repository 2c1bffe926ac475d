// The description parser over any bytes: it answers, never crashes, and what it
// accepts is a description the builder can rely on; its settings are applied
// to a stored object of every field kind, which stays well formed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "tools/DataTool/DataTool.h"
#include "tools/DataTool/Internal/StoredFields.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// A stored object of every kind of field a setting can meet: the settings an
// input gives are applied to it, as the builder applies them to the managers.
struct Settings
{
    struct Nested
    {
        static const char* GetTypeString() { return "Nested"; }
        bool flag = true;
        uint16_t code = 4;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(flag, "flag");
            transfer.Align();
            transfer.Transfer(code, "code");
        }
    };
    std::string name = "name";
    std::vector<float> list = {1.0f};
    int32_t count = 1;
    Nested nested;
    int64_t wide = 2;
    double ratio = 0.5;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(list, "list");
        transfer.Transfer(count, "count");
        transfer.Transfer(nested, "nested");
        transfer.Align();
        transfer.Transfer(wide, "wide");
        transfer.Transfer(ratio, "ratio");
    }
};

void ApplySettings(const DataDescription& description)
{
    static TypeTree* s_Tree = nullptr;
    static std::vector<uint8_t>* s_Bytes = nullptr;
    if (s_Tree == nullptr)
    {
        Settings settings;
        s_Tree = new TypeTree();
        s_Bytes = new std::vector<uint8_t>();
        BuildObjectTypeTree(settings, "Settings", *s_Tree);
        WriteObjectBytes(settings, *s_Bytes);
    }
    std::vector<uint8_t> bytes = *s_Bytes;
    for (const DataSetting& setting : description.settings)
    {
        std::string expectation;
        const StoredFieldResult result = SetStoredField(*s_Tree, bytes, setting.field, setting.value, expectation);
        KORVA_FUZZ_CHECK(result != StoredFieldResult::kCorrupt, "a rewritten object still follows its tree");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
        }
    }
    return 0;
}
