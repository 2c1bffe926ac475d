#include "tools/LoopbackServer/LoopbackRecorder.h"

#include <cinttypes>
#include <cstdio>

std::string ConfigurationETag(const std::string& document)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : document)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof(text), "\"%016" PRIx64 "\"", hash);
    return text;
}

std::string FormatRecordedRequest(const LoopbackRequest& request)
{
    std::string text = request.method + " " + request.target + "\n";
    for (const auto& [name, value] : request.headers)
        text += name + ": " + value + "\n";
    text += "\n";
    text += request.body;
    return text;
}

LoopbackResponse LoopbackRecorder::Answer(const LoopbackRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        char name[32];
        std::snprintf(name, sizeof(name), "/%05d.txt", ++m_Count);
        const std::string path = m_Settings.logFolder + name;
        const std::string text = FormatRecordedRequest(request);
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (file == nullptr || std::fclose(file) != 0 || !written)
            m_WriteFailed.store(true);
    }
    if (request.method == "GET" && request.path == "/" + m_Settings.applicationKey + ".json")
        return AnswerConfiguration(request);
    LoopbackResponse response;
    response.status = request.method == "POST" ? 200 : 404;
    return response;
}

LoopbackResponse LoopbackRecorder::AnswerConfiguration(const LoopbackRequest& request) const
{
    LoopbackResponse response;
    response.holdMilliseconds = m_Settings.configurationHoldMilliseconds;
    if (m_Settings.configurationStatus != 0)
    {
        response.status = m_Settings.configurationStatus;
        return response;
    }
    const std::string etag = ConfigurationETag(m_Settings.configuration);
    response.headers.push_back({"ETag", etag});
    if (request.Header("If-None-Match") == etag)
    {
        response.status = 304;
        response.withLength = false;
        return response;
    }
    response.headers.push_back({"Content-Type", "application/json"});
    response.body = m_Settings.configuration;
    return response;
}

void LoopbackRecorder::Install(LoopbackHttpServer& server)
{
    const LoopbackHandler handler = [this](const LoopbackRequest& request) { return Answer(request); };
    server.RouteOthers(handler);
}
