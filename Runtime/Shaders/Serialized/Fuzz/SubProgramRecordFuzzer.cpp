// One program blob entry through the type check and the record parse: a
// record parses only when the type check saw the magic, and what it holds
// came from inside the entry.

#include <cstddef>
#include <cstdint>

#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(SubProgramRecordFuzzer)(const uint8_t* data, size_t size)
{
    // Fresh tables per input, so that a long run does not keep every keyword.
    InitializeQuenlar();
    const uint8_t* end = data + size;
    const uint32_t type = GetBinarySubProgramType(data, end);
    std::unique_ptr<SerializedSubProgram> program = ReadBinarySubProgram(data, end);
    if (program != nullptr)
    {
        KORVA_FUZZ_CHECK(size >= 8 && type == uint32_t(program->m_GpuProgramType), "a parsed record has the checked type");
        KORVA_FUZZ_CHECK(program->m_Code.size() <= size, "the code lies inside the entry");
        const size_t named = program->m_VectorParams.size() + program->m_MatrixParams.size() + program->m_TextureParams.size() +
                             program->m_UAVParams.size() + program->m_BufferParams.size() + program->m_ConstantBuffers.size() +
                             program->m_ConstantBufferBindings.size();
        KORVA_FUZZ_CHECK(named * 4 <= size, "every record took at least its name's length word");
        KORVA_FUZZ_CHECK(program->m_Channels.m_Channels.size() * 8 <= size, "every channel took two words");
    }
    CleanupQuenlar();
    return 0;
}
