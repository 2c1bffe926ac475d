// The handlers, the status classification and the header text: the rows of
// the handlers' behaviour as tables, and the bounded body reservation.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/WebRequest/WebHeaders.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
using HeaderRows = std::vector<std::pair<std::string, std::string>>;

// Keeps the map's own iteration order, so a comparison with expected rows checks sorting and
// spelling as well as the values.
HeaderRows Rows(const WWWHeaderMap& map)
{
    HeaderRows rows;
    for (const auto& [name, value] : map)
        rows.emplace_back(name.c_str(), value.c_str());
    return rows;
}

TEST(HeaderText, ParsesTheRowsOfHeaderText)
{
    struct Case
    {
        const char* text;
        HeaderRows expected;
    };
    // A repeated name keeps its first spelling and joins the values with a comma, but an empty
    // repeat clears the value, as the X row shows. Spaces are dropped before a value and kept
    // after it. The first colon splits the line, so "Link: a:b" keeps "a:b", and a line without a
    // colon is skipped.
    const Case cases[] = {
        {"Content-Type: text/plain\nSet-Cookie: a=1\nset-cookie: b=2\n", {{"Content-Type", "text/plain"}, {"Set-Cookie", "a=1,b=2"}}},
        {"X: old\r\nX:    \r\n", {{"X", ""}}},
        {"no colon here\nA: 1\n", {{"A", "1"}}},
        {"Link: a:b\n", {{"Link", "a:b"}}},
        {"Status: HTTP/1.1 200 OK\nB: x  \n", {{"B", "x  "}, {"Status", "HTTP/1.1 200 OK"}}},
        {"", {}},
        {" \r\n\t ", {}},
        {"A:1\r\n\r\nB:2", {{"A", "1"}, {"B", "2"}}},
        {"only a name:", {{"only a name", ""}}},
    };
    for (const Case& c : cases)
    {
        // Parsing adds to the map it is given, so each case needs a fresh one.
        WWWHeaderMap map;
        ParseResponseHeaderText(map, c.text);
        EXPECT_EQ(Rows(map), c.expected) << c.text;
    }
    WWWHeaderMap none;
    ParseResponseHeaderText(none, nullptr);
    EXPECT_TRUE(none.empty());
}

TEST(HeaderText, NamesFoldOnlyAsciiLettersAndPrintInThatOrder)
{
    HeaderNameLess less;
    EXPECT_TRUE(less("A", "b"));
    EXPECT_FALSE(less("B", "a"));
    // False in both directions means the two spellings are the same key to the map.
    EXPECT_FALSE(less("ab", "AB"));
    EXPECT_FALSE(less("AB", "ab"));
    EXPECT_TRUE(less("ab", "abc"));
    // 'A' (0x41) sorts after '[' (0x5B) once folded; bytes are unsigned.
    EXPECT_TRUE(less("[", "A"));
    EXPECT_TRUE(less("z", "\xC3"));

    WWWHeaderMap map;
    AddResponseHeader(map, "b", "2", false);
    AddResponseHeader(map, "A", "1", false);
    EXPECT_EQ(std::string(FormatHeaderText(map).c_str()), "A: 1\r\nb: 2\r\n");
    EXPECT_TRUE(FormatHeaderText(WWWHeaderMap()).empty());

    // With false the new value is appended, so "2" becomes "2,3"; with true it replaces the old
    // one. Both keep the spelling that came first, "b" and "A".
    AddResponseHeader(map, "B", "3", false);
    AddResponseHeader(map, "a", "9", true);
    EXPECT_EQ(Rows(map), (HeaderRows{{"A", "9"}, {"b", "2,3"}}));
}

TEST(StatusHelper, ClassifiesStatusCodes)
{
    StatusHelper status;
    EXPECT_EQ(status.GetStatusCode(), 0);
    struct Row
    {
        int64_t code;
        bool final, redirect, error;
    };
    // 304 and 308 count as final, not as redirects, unlike their neighbours. 1xx codes match no
    // class, and a negative code is final without being an error.
    const Row rows[] = {
        {100, false, false, false}, {101, false, false, false},  {200, true, false, false}, {300, false, true, false},
        {301, false, true, false},  {302, false, true, false},   {303, false, true, false}, {304, true, false, false},
        {305, false, true, false},  {307, false, true, false},   {308, true, false, false}, {404, true, false, true},
        {500, true, false, true},   {-1009, true, false, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(status.IsFinalStatus(row.code), row.final) << row.code;
        EXPECT_EQ(status.IsRedirectStatus(row.code), row.redirect) << row.code;
        EXPECT_EQ(status.IsErrorStatus(row.code), row.error) << row.code;
    }
}

// The announced length is the divisor: 250 of 1000 bytes give 0.25. Completion then sets progress
// to 1 although 750 bytes never came.
TEST(DownloadHandler, ProgressFollowsTheAnnouncedLengthAndCompletion)
{
    auto* buffer = KORVA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest);
    EXPECT_EQ(buffer->GetProgress(), 0.0f);
    buffer->ReceiveContentLength(1000);
    EXPECT_EQ(buffer->GetCapacity(), 1000u);
    const std::vector<uint8_t> bytes(250, 7);
    EXPECT_EQ(buffer->ReceiveData(bytes.data(), 250), 250u);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.25f);
    EXPECT_EQ(buffer->GetSize(), 250u);
    EXPECT_EQ(buffer->GetBytesReceived(), 250u);
    EXPECT_FALSE(buffer->IsDone());
    buffer->CompleteContent();
    EXPECT_TRUE(buffer->IsDone());
    EXPECT_EQ(buffer->GetProgress(), 1.0f);
    EXPECT_EQ(buffer->GetData()[249], 7);
    buffer->Release();

    // Without an announced length progress follows the body's growth.
    auto* unannounced = KORVA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest);
    unannounced->ReceiveData(bytes.data(), 3);
    EXPECT_GT(unannounced->GetProgress(), 0.0f);
    EXPECT_LE(unannounced->GetProgress(), 1.0f);
    unannounced->Release();
}

TEST(DownloadHandler, AnnouncedLengthReservesAtMostOneMebibyteAhead)
{
    // The peak may still hold an earlier test's use, so it is reset, and the count at this point
    // is subtracted below.
    ResetWebRequestBodyBytesPeak();
    const uint64_t before = GetWebRequestBodyBytes();
    auto* buffer = KORVA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest);
    buffer->ReceiveContentLength(uint64_t(4) << 30);
    EXPECT_EQ(buffer->GetCapacity(), DownloadHandlerBuffer::kMaxReserveAhead);
    // 128 chunks of 16384 bytes make 2 MiB. The first 64 fill the 1 MiB reserve, and one doubling
    // then holds the rest.
    const std::vector<uint8_t> chunk(16384, 1);
    // Each data call repeats the length, as the transfer's do; growth still
    // doubles rather than moving the body on every chunk.
    for (int i = 0; i < 128; ++i)
    {
        buffer->ReceiveContentLength(uint64_t(4) << 30);
        buffer->ReceiveData(chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    EXPECT_EQ(buffer->GetSize(), 2u << 20);
    EXPECT_EQ(buffer->GetCapacity(), 2u << 20);
    // A 1 MiB body and its 2 MiB successor counted together would reach exactly 3 MiB, which this
    // strict comparison rejects.
    EXPECT_LT(GetWebRequestBodyBytesPeak() - before, 3u << 20);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 2.0f / 4096.0f);
    buffer->Release();
    EXPECT_EQ(GetWebRequestBodyBytes(), before);
}

// A null body has its own answer, 0xFFFFFFFF, distinct from the 0 that marks the end of a real
// one. Its stated length of 10 is ignored, so nothing remains and progress is already 1.
TEST(UploadHandler, ReadsItsCopyAndAnswersTheMissingBody)
{
    auto* none = KORVA_NEW(UploadHandlerRaw, MemLabel::WebRequest, nullptr, 10);
    uint8_t out[16] = {};
    EXPECT_EQ(none->Read(out, 1, 16), 0xFFFFFFFFu);
    EXPECT_EQ(none->GetProgress(), 1.0f);
    EXPECT_EQ(none->GetRemaining(), 0u);
    none->Release();

    const char body[] = "0123456789";
    auto* raw = KORVA_NEW(UploadHandlerRaw, MemLabel::WebRequest, body, 10);
    EXPECT_NE(raw->GetData(), reinterpret_cast<const uint8_t*>(body));
    EXPECT_EQ(raw->GetProgress(), 0.0f);
    // The result is in bytes, the product of both arguments: 2 * 2 = 4. The next read asks for 16
    // and gets the 6 that are left.
    EXPECT_EQ(raw->Read(out, 2, 2), 4u);
    EXPECT_EQ(raw->GetRemaining(), 6u);
    EXPECT_EQ(raw->Read(out + 4, 1, 16), 6u);
    EXPECT_EQ(std::memcmp(out, body, 10), 0);
    EXPECT_EQ(raw->Read(out, 1, 16), 0u);
    EXPECT_EQ(raw->GetProgress(), 1.0f);
    raw->Reset();
    EXPECT_EQ(raw->GetPosition(), 0u);
    // The extra reference needs its own Release; the second one below gives up the reference held
    // since creation.
    raw->Retain();
    raw->Release();
    raw->Release();
}
} // namespace
