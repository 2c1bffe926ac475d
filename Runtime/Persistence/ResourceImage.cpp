#include "Runtime/Persistence/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"

const char* const ResourceImage::kExtensions[kKindCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage() : m_Data(nullptr), m_Size(0), m_Failed(false)
{
}

ResourceImage::~ResourceImage()
{
    Free();
}

void ResourceImage::Free()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, MemLabel::Resource);
    m_Data = nullptr;
    m_Size = 0;
}

bool ResourceImage::Load(const char* path)
{
    Free();
    m_Failed = false;
    const uint64_t length = GetFileLength(path);
    // Sizes are 32-bit in this format; a larger file cannot be served whole.
    bool complete = length <= UINT32_MAX;
    if (complete && length > 0)
    {
        m_Data = static_cast<uint8_t*>(
            MallocWithLabel(static_cast<size_t>(length), 16, MemLabel::Resource, kAllocateOptionsNone, __FILE__, __LINE__));
        complete = m_Data != nullptr && ReadBytesFromFile(path, m_Data, 0, length);
        m_Size = static_cast<uint32_t>(length);
    }
    if (!complete)
    {
        // What a short read left in the buffer is not the file's content.
        Free();
        m_Failed = true;
        LogMessage("Resource image couldn't be loaded completely", 0, __FILE__, __LINE__, kLogError);
        return false;
    }
    return true;
}
