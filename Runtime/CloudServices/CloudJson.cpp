#include "Runtime/CloudServices/CloudJson.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace KorvaEngine::CloudWebService
{
void AppendJsonString(EngineString& out, const EngineString& text)
{
    // The JSON library's own writer, so the escaping is that of every other
    // text the pipeline sends.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    out.append(buffer.GetString(), buffer.GetSize());
}
} // namespace KorvaEngine::CloudWebService
