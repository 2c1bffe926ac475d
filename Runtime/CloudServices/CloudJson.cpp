#include "Runtime/CloudServices/CloudJson.h"

namespace KorvaEngine::CloudWebService
{
void AppendJsonString(EngineString& out, const EngineString& text)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20)
            {
                out += "\\u00";
                out += kHexDigits[byte >> 4];
                out += kHexDigits[byte & 15];
            }
            else
                out += c;
        }
    }
    out += '"';
}
} // namespace KorvaEngine::CloudWebService
