/*
 * Sets up the serialization registries and type converters around a test program, and cuts a
 * copied byte string into blocks that a reader can use as its source.
 */
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
class SerializeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitCleanupRegistry::InitializeAll();
        RegisterDefaultTypeConverters();
    }
    void TearDown() override
    {
        ClearTypeConverters();
        InitCleanupRegistry::CleanupAll();
    }
};
} // namespace

void InstallSerializeTestEnvironment(const char* callerFile)
{
    // Static, so repeated calls pass the same object.
    static ::testing::Environment* const s_Environment = new SerializeEnvironment;
    RegisterTestEnvironment(s_Environment, callerFile);
}

// The members are initialized in declaration order, which this relies on. m_Source gets the
// pointer array before the loop fills it, so m_Blocks must not be resized later. The extra block
// covers a partial tail: 100 bytes in blocks of 64 give 2.
BytesSource::BytesSource(std::string bytes, uint64_t blockSize)
    : m_Bytes(std::move(bytes)), m_Blocks(m_Bytes.size() / blockSize + 1), m_Source(m_Blocks.data(), m_Bytes.size(), blockSize)
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        m_Blocks[i] = reinterpret_cast<uint8_t*>(m_Bytes.data()) + i * blockSize;
}
