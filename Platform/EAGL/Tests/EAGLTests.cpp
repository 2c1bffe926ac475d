/*
 * Drives EAGL contexts, offscreen layers and the PNG encoder and decoder, checking exact bytes at
 * the end of each path. The two GL tests clear bands of a layer in known colours with the scissor,
 * fetch the pixels, and tell from single bytes which row came first. The PNG tests encode a small
 * image, read it back, then cut or patch the encoded bytes to see that decoding refuses them.
 * ChunkCrc and PutBigEndian32 exist for that patching, so that a forged header still carries a
 * matching checksum. The GL tests need the display initialised and a context made current before
 * any GL call, and they leave no context current at the end.
 */
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/EAGL/EAGL.h"
#include "Platform/EAGL/PNGImage.h"

namespace
{
// The CRC-32 that PNG stores behind a chunk, taken bit by bit: it starts from all ones and is
// complemented at the end. For a PNG chunk the bytes are its type and data, without the length
// field.
uint32_t ChunkCrc(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG integers are stored highest byte first. The shifts run 24, 16, 8, 0, so 16384 (0x4000)
// becomes the bytes 00 00 40 00.
void PutBigEndian32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

TEST(EAGLTests, ContextsOfBothAPIsShareAndPresentTopRowFirst)
{
    std::string error;
    ASSERT_TRUE(EAGL::InitializeDisplay(error)) << error;
    std::unique_ptr<EAGL::Context> main(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
    ASSERT_NE(main, nullptr) << error;
    std::unique_ptr<EAGL::Context> shared(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES2, main.get(), error));
    ASSERT_NE(shared, nullptr) << error;
    // An API value of 4 must be answered with null, not with a context.
    EXPECT_EQ(EAGL::Context::Create(4, nullptr, error), nullptr);

    ASSERT_TRUE(EAGL::SetCurrentContext(main.get()));
    EXPECT_EQ(EAGL::GetCurrentContext(), main.get());
    // Surfaceless: the default framebuffer exists but is never complete.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_UNDEFINED));

    EAGL::Layer layer;
    ASSERT_TRUE(layer.Create(4, 2));
    glBindFramebuffer(GL_FRAMEBUFFER, layer.GetFramebuffer());
    glViewport(0, 0, 4, 2);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL's bottom row (y 0) green: it must come out as the image's last row.
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits the second clear to one row of four pixels at y 0; the row above stays
    // red.
    glScissor(0, 0, 4, 1);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name becomes a texture at its first bind.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The creating commands are flushed before the switch, so that the other context of the share
    // group can see their effect.
    glFlush();
    ASSERT_TRUE(EAGL::SetCurrentContext(shared.get()));
    EXPECT_EQ(glIsTexture(texture), GL_TRUE) << "a share group's contexts see each other's textures";
    // Framebuffer objects are not shared between contexts, so main has to be current again before
    // the layer is presented.
    ASSERT_TRUE(EAGL::SetCurrentContext(main.get()));
    glDeleteTextures(1, &texture);

    EAGL::Image image;
    ASSERT_TRUE(layer.Present(image));
    // A row is 4 pixels of 4 bytes, so byte 16 starts the second row: red first, then green.
    ASSERT_EQ(image.pixels.size(), 4u * 2u * 4u);
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[1], 0);
    EXPECT_EQ(image.pixels[16 + 0], 0);
    EXPECT_EQ(image.pixels[16 + 1], 255);
    layer.Release();
    // A released layer must refuse to present, not hand out stale pixels.
    EXPECT_FALSE(layer.Present(image));
    ASSERT_TRUE(EAGL::SetCurrentContext(nullptr));
    EXPECT_EQ(EAGL::GetCurrentContext(), nullptr);
}

// A read-back keeps GL's order and its buffer; the PNG of it and of the flipped
// image are the same file, so frames written from read-back order need no flip.
TEST(EAGLTests, ReadBackKeepsBottomRowFirstAndItsBuffer)
{
    std::string error;
    ASSERT_TRUE(EAGL::InitializeDisplay(error)) << error;
    std::unique_ptr<EAGL::Context> context(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
    ASSERT_NE(context, nullptr) << error;
    ASSERT_TRUE(EAGL::SetCurrentContext(context.get()));
    EAGL::Layer layer;
    // With three rows in three colours the flip has to swap the outer two and leave the middle one
    // in place.
    ASSERT_TRUE(layer.Create(3, 3));
    glBindFramebuffer(GL_FRAMEBUFFER, layer.GetFramebuffer());
    glViewport(0, 0, 3, 3);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL's bottom row (y 0) green, its top row (y 2) red.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 3, 1);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 2, 3, 1);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    EAGL::Image image;
    ASSERT_TRUE(layer.ReadBack(image));
    ASSERT_EQ(image.pixels.size(), 3u * 3u * 4u);
    EXPECT_TRUE(image.bottomRowFirst);
    const uint8_t* kept = image.pixels.data();
    ASSERT_TRUE(layer.ReadBack(image));
    EXPECT_EQ(image.pixels.data(), kept) << "the buffer is kept between read-backs";
    const size_t row = 3 * 4;
    EXPECT_EQ(image.pixels[1], 255) << "first row: GL's bottom, green";
    EXPECT_EQ(image.pixels[2 * row + 0], 255) << "last row: GL's top, red";
    EXPECT_EQ(image.pixels[row + 2], 255) << "middle row blue";

    // Encoded while bottomRowFirst is still set: the encoder itself has to put the rows into PNG's
    // top-first order.
    std::vector<uint8_t> asRead;
    ASSERT_TRUE(EAGL::EncodePNG(image, {}, asRead, error)) << error;
    EAGL::FlipToTopRowFirst(image);
    EXPECT_FALSE(image.bottomRowFirst);
    EXPECT_EQ(image.pixels[0], 255) << "first row now GL's top, red";
    EXPECT_EQ(image.pixels[2 * row + 1], 255) << "last row now GL's bottom, green";
    std::vector<uint8_t> flipped;
    ASSERT_TRUE(EAGL::EncodePNG(image, {}, flipped, error)) << error;
    EXPECT_EQ(asRead, flipped);
    EAGL::Image decoded;
    EAGL::PNGText text;
    ASSERT_TRUE(EAGL::DecodePNG(asRead.data(), asRead.size(), decoded, text, error)) << error;
    // The file holds the top row first, so its pixels match the image as it is after the flip.
    EXPECT_EQ(decoded.pixels, image.pixels);
    EXPECT_FALSE(decoded.bottomRowFirst);

    layer.Release();
    ASSERT_TRUE(EAGL::SetCurrentContext(nullptr));
}

// A round trip must keep size, pixels and text, including an empty text value; cut files and a
// wrong pixel count must fail.
TEST(EAGLTests, PNGKeepsPixelsAndTextAndRefusesDamage)
{
    EAGL::Image image;
    image.width = 3;
    image.height = 2;
    // 3 x 2 x 4 = 24 distinct bytes from 0 to 230. Alpha varies too, so a change of colour by
    // alpha would show.
    for (int i = 0; i < 24; ++i)
        image.pixels.push_back(static_cast<uint8_t>(i * 10));
    const EAGL::PNGText text = {{"GL_RENDERER", "llvmpipe"}, {"Empty", ""}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EAGL::EncodePNG(image, text, bytes, error)) << error;

    EAGL::Image back;
    EAGL::PNGText backText;
    ASSERT_TRUE(EAGL::DecodePNG(bytes.data(), bytes.size(), back, backText, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(backText, text);

    struct Case
    {
        const char* name;
        size_t keep;
    };
    // Eight bytes are the signature alone; 20 end after the header's width (8 + 4 + 4 + 4), before
    // its height; size - 20 drops the 12-byte end chunk and eight bytes before it.
    for (const Case& c : {Case{"signature only", 8}, Case{"cut in the header", 20}, Case{"cut in the data", bytes.size() - 20}})
    {
        EXPECT_FALSE(EAGL::DecodePNG(bytes.data(), c.keep, back, backText, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // 23 bytes for a 3 x 2 image: the encoder must refuse it.
    image.pixels.pop_back();
    EXPECT_FALSE(EAGL::EncodePNG(image, text, bytes, error));
}

// Sizes a few bytes cannot hold are refused before anything is sized from them;
// an image at deflate's best ratio still reads.
TEST(EAGLTests, PNGRefusesSizesItsBytesCannotHold)
{
    EAGL::Image image;
    image.width = 1024;
    image.height = 1024;
    // Four mebibytes of zeros compress extremely well, so the decoder's size check must still let
    // such a ratio through.
    image.pixels.assign(size_t(1024) * 1024 * 4, 0);
    std::vector<uint8_t> dense;
    std::string error;
    ASSERT_TRUE(EAGL::EncodePNG(image, {}, dense, error)) << error;
    EAGL::Image back;
    EAGL::PNGText text;
    ASSERT_TRUE(EAGL::DecodePNG(dense.data(), dense.size(), back, text, error)) << error;
    EXPECT_EQ(back.pixels, image.pixels);

    image.width = 3;
    image.height = 2;
    image.pixels.assign(24, 7);
    std::vector<uint8_t> small;
    ASSERT_TRUE(EAGL::EncodePNG(image, {}, small, error)) << error;
    // The header chunk's fields follow the signature and its length and type.
    constexpr size_t kHeaderFields = 16;

    std::vector<uint8_t> wide = small;
    PutBigEndian32(wide.data() + kHeaderFields, EAGL::kPNGMaxSide);
    PutBigEndian32(wide.data() + kHeaderFields + 4, EAGL::kPNGMaxSide);
    // The type starts at byte 12 and the 13 field bytes end at 29, so the sum covers 17 bytes and
    // is stored at 29. With a matching checksum, the refusal has to come from the size check.
    PutBigEndian32(wide.data() + kHeaderFields + 13, ChunkCrc(wide.data() + kHeaderFields - 4, 17));

    // A text chunk that claims two gigabytes, placed before the end chunk.
    std::vector<uint8_t> claiming = small;
    // The length 0x7F000018 is 2130706456 bytes, followed by the type, a one-letter key and its
    // terminator.
    const uint8_t header[] = {0x7F, 0x00, 0x00, 0x18, 't', 'E', 'X', 't', 'a', 0};
    // The end chunk is the last 12 bytes (length, type, checksum), so this inserts directly in
    // front of it.
    claiming.insert(claiming.end() - 12, header, header + sizeof(header));

    // The same chunk's length and type alone, at the end of the file.
    std::vector<uint8_t> ending = small;
    ending.resize(ending.size() - 12);
    ending.insert(ending.end(), header, header + 8);

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* error;
    };
    for (const Case& c : {Case{"sides at the limit over six pixels' data", wide, "PNG: too little image data for its size"},
                          Case{"a chunk longer than the file", claiming, "PNG: a chunk runs past the end of the data"},
                          Case{"a chunk's length and type ending the file", ending, "PNG: a chunk runs past the end of the data"}})
    {
        // Cleared for each case, so the message compared below comes from this call.
        error.clear();
        EXPECT_FALSE(EAGL::DecodePNG(c.bytes.data(), c.bytes.size(), back, text, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}
} // namespace
