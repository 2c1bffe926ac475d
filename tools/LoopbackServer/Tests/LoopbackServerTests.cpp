// The loopback server's answers and records: the document with its ETag and
// 304 to a matching "If-None-Match", the status override, 200 to POSTs, and
// each request written in arrival order with its header lines as sent.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/LoopbackServer/LoopbackRecorder.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
LoopbackRequest Request(const std::string& method, const std::string& path, LoopbackHeaders headers = {}, const std::string& body = "")
{
    LoopbackRequest request;
    request.method = method;
    request.target = path;
    request.path = path;
    request.headers = std::move(headers);
    request.body = body;
    return request;
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(LoopbackServer, TheDocumentItsETagAndTheRecords)
{
    TempFolder folder;
    LoopbackServerSettings settings;
    settings.applicationKey = "local.0123";
    settings.configuration = R"({"connect":{}})";
    settings.logFolder = folder.Path();
    LoopbackRecorder recorder(settings);

    const std::string etag = ConfigurationETag(settings.configuration);
    EXPECT_EQ(etag.size(), 18u);
    EXPECT_NE(etag, ConfigurationETag(R"({"connect":{"enabled":false}})"));

    const LoopbackResponse first = recorder.Answer(Request("GET", "/local.0123.json", {{"platform", "iPhonePlayer"}}));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, settings.configuration);
    ASSERT_FALSE(first.headers.empty());
    EXPECT_EQ(first.headers[0], (std::pair<std::string, std::string>("ETag", etag)));

    const struct
    {
        const char* ifNoneMatch;
        int status;
    } rows[] = {{"\"stale\"", 200}, {"", 200}};
    for (const auto& row : rows)
        EXPECT_EQ(recorder.Answer(Request("GET", "/local.0123.json", {{"If-None-Match", row.ifNoneMatch}})).status, row.status)
            << row.ifNoneMatch;
    const LoopbackResponse same = recorder.Answer(Request("GET", "/local.0123.json", {{"If-None-Match", etag}}));
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.empty());
    EXPECT_EQ(recorder.Answer(Request("GET", "/other.json")).status, 404);
    EXPECT_EQ(
        recorder.Answer(Request("POST", "/v1/events", {{"Content-Type", "application/json"}, {"data_block_id", "7"}}, "{\"a\":1}")).status,
        200);

    EXPECT_EQ(Contents(folder.Path() + "/00001.txt"), "GET /local.0123.json\nplatform: iPhonePlayer\n\n");
    EXPECT_EQ(Contents(folder.Path() + "/00006.txt"), "POST /v1/events\nContent-Type: application/json\ndata_block_id: 7\n\n{\"a\":1}");
    EXPECT_FALSE(recorder.WriteFailed());
}

TEST(LoopbackServer, AStatusOverrideAndAMissingFolder)
{
    const LoopbackServerSettings settings{
        .applicationKey = "k", .configuration = "{}", .configurationStatus = 500, .logFolder = "/nonexistent-folder-of-the-loopback-test"};
    LoopbackRecorder recorder(settings);
    const LoopbackResponse answer = recorder.Answer(Request("GET", "/k.json"));
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(answer.body.empty());
    EXPECT_TRUE(recorder.WriteFailed()) << "a request that could not be written is reported";
}
} // namespace
