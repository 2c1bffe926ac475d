// The description parser over any bytes: it answers, never crashes, and what it
// accepts is a description the builder can rely on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/DataTool/DataTool.h"
#include "tools/FuzzSupport/FuzzCheck.h"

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
