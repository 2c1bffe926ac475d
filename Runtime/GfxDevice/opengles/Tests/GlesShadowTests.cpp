#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"

namespace
{
class GlesShadowTests : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may use m_Record without a
    // null check. The recorder is borrowed from m_Context and is not deleted here.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_Context.Start(3, true, error)) << error;
        m_Record = m_Context.Recorder();
    }
    GLESTestContext m_Context;
    GLESRecordingTable* m_Record = nullptr;
};

TEST_F(GlesShadowTests, RedundantChangesAreOneCallUntilTheNextReset)
{
    GLESApi& api = m_Context.Api();
    // An unlinked program would be a GL error to use.
    m_Record->Script<kGLES_glUseProgram>([](GLuint) {});
    uint32_t program = api.glCreateProgram();
    uint32_t buffer = api.CreateBuffer(1, 64, nullptr, GL_STATIC_DRAW);
    uint32_t sampler = 0;
    api.glGenSamplers(1, &sampler);
    const GLESHandle vertexArray = api.GenVertexArray();
    struct Case
    {
        const char* call;
        // A plain function pointer takes lambdas without captures, so the API and the names made
        // above are passed in as arguments.
        void (*change)(GLESApi&, uint32_t, uint32_t, uint32_t, GLESHandle);
    };
    const Case cases[] = {
        {"glUseProgram", [](GLESApi& a, uint32_t p, uint32_t, uint32_t, GLESHandle) { a.UseProgram(p, false); }},
        {"glBindBuffer", [](GLESApi& a, uint32_t, uint32_t b, uint32_t, GLESHandle) { a.BindBuffer(b, 1); }},
        {"glBindTexture", [](GLESApi& a, uint32_t, uint32_t, uint32_t, GLESHandle) { a.BindTexture(3, 0, 4); }},
        {"glBindSampler", [](GLESApi& a, uint32_t, uint32_t, uint32_t s, GLESHandle) { a.BindSampler(2, s); }},
        {"glEnable", [](GLESApi& a, uint32_t, uint32_t, uint32_t, GLESHandle) { a.Enable(kGLESEnableBlend); }},
        {"glBindVertexArray", [](GLESApi& a, uint32_t, uint32_t, uint32_t, GLESHandle v) { a.BindVertexArray(v); }},
        {"glVertexAttribPointer", [](GLESApi& a, uint32_t, uint32_t b, uint32_t, GLESHandle) { a.SetVertexAttrib(1, b, 0, 3, 0, 12, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_Record->Clear();
        // The same change is made twice. The second finds its value in the shadow and is dropped,
        // so the count is 1 and not 2.
        c.change(api, program, buffer, sampler, vertexArray);
        c.change(api, program, buffer, sampler, vertexArray);
        EXPECT_EQ(m_Record->Count(c.call), 1);
        m_Context.Reset();
        // Clearing after the reset keeps any calls the reset makes itself out of the count.
        m_Record->Clear();
        c.change(api, program, buffer, sampler, vertexArray);
        EXPECT_EQ(m_Record->Count(c.call), 1) << "after ResetState the first change reaches GL";
    }
    api.UseProgram(0, false);
    api.DeleteProgram(program);
    api.DeleteBuffer(buffer);
    api.glDeleteSamplers(1, &sampler);
    EXPECT_TRUE(api.CheckErrors(nullptr, __FILE__, __LINE__));
}

TEST_F(GlesShadowTests, AnotherContextsNamesBindAsAllOnes)
{
    GLESApi& api = m_Context.Api();
    // Scripted: the invalid name would be a GL error on a real context.
    m_Record->Script<kGLES_glBindVertexArray>([](GLuint) {});
    m_Record->Script<kGLES_glBindFramebuffer>([](GLenum, GLuint) {});
    int other = 0;
    m_Record->Clear();
    // A handle pairs a name with its context. The address of a local int matches no context, so
    // names 5 and 7 are replaced by 4294967295, which is 32 one bits. Below, the same name 5 with
    // the current context passes through unchanged.
    api.BindVertexArray({5, &other});
    api.BindFramebuffer(0, {7, &other});
    ASSERT_EQ(m_Record->Calls().size(), 2u);
    EXPECT_EQ(m_Record->Calls()[0], "glBindVertexArray(4294967295)");
    EXPECT_EQ(m_Record->Calls()[1], "glBindFramebuffer(36009, 4294967295)");
    m_Record->Clear();
    api.BindVertexArray({5, api.GetContext()});
    EXPECT_EQ(m_Record->Calls().back(), "glBindVertexArray(5)");
    // The scripts come off before the reset, so that binds from there on reach GL again and the
    // shadow forgets names that GL was not given.
    m_Record->Unscript(kGLES_glBindVertexArray);
    m_Record->Unscript(kGLES_glBindFramebuffer);
    m_Context.Reset();
}

TEST_F(GlesShadowTests, DeletingTheBoundIndexBufferUnbindsIt)
{
    GLESApi& api = m_Context.Api();
    int changes = 0;
    api.SetElementArrayChangedHook([](void* user) { ++*static_cast<int*>(user); }, &changes);
    uint32_t buffer = api.CreateBuffer(1, 6, nullptr, GL_STATIC_DRAW);
    api.BindElementArrayBuffer(buffer);
    EXPECT_EQ(changes, 1);
    m_Record->Clear();
    uint32_t name = buffer;
    // DeleteBuffer takes the name by reference and overwrites it with the invalid name, which
    // makes the second delete below a no-op.
    api.DeleteBuffer(buffer);
    EXPECT_EQ(buffer, kGLESInvalidName);
    EXPECT_EQ(changes, 2) << "the device's vertex input is dirty again";
    EXPECT_EQ(m_Record->Calls()[0], "glBindBuffer(34963, 0)");
    EXPECT_EQ(m_Record->Count("glDeleteBuffers"), 1);
    m_Record->Clear();
    api.BindElementArrayBuffer(0);
    EXPECT_EQ(m_Record->Count("glBindBuffer"), 0) << "the shadow already holds 0";
    api.DeleteBuffer(buffer);
    EXPECT_EQ(m_Record->Count("glDeleteBuffers"), 0) << "all ones is no buffer";
    (void)name;
    // The hook holds the address of a local counter, so it is removed before that counter goes out
    // of scope.
    api.SetElementArrayChangedHook(nullptr, nullptr);
}

TEST_F(GlesShadowTests, BaseVertexNeedsItsCapability)
{
    GLESApi& api = m_Context.Api();
    m_Record->Script<kGLES_glDrawElements>([](GLenum, GLsizei, GLenum, const void*) {});
    m_Record->Script<kGLES_glDrawElementsBaseVertex>([](GLenum, GLsizei, GLenum, const void*, GLint) {});
    struct Case
    {
        bool capability;
        const char* call;
    };
    for (const Case& c : {Case{false, "glDrawElements(4, 3, 5123, 0x6)"}, Case{true, "glDrawElementsBaseVertex(4, 3, 5123, 0x6, 5)"}})
    {
        m_Context.Caps().gles.hasDrawBaseVertex = c.capability;
        m_Record->Clear();
        // The 6 is a byte offset and arrives as the pointer 0x6, 3 is the index count and 5 the
        // base vertex. The wrapper reads the capability at the draw, so flipping it between draws
        // is enough.
        api.DrawElements(0, 6, 3, 5, 1);
        ASSERT_EQ(m_Record->Calls().size(), 1u);
        EXPECT_EQ(m_Record->Calls()[0], c.call) << "without the capability the base vertex is dropped";
    }
    m_Context.Caps().gles.hasDrawBaseVertex = true;
}

TEST_F(GlesShadowTests, OneRegistryEntryPerContext)
{
    GLESApi& api = m_Context.Api();
    GLESContextRegistry& registry = m_Context.Registry();
    EXPECT_EQ(registry.GetContextCount(), 1u);
    std::string error;
    std::unique_ptr<EAGL::Context> second(EAGL::Context::Create(3, m_Context.Shell().GetMainContext(), error));
    ASSERT_NE(second, nullptr) << error;
    ASSERT_TRUE(EAGL::SetCurrentContext(second.get()));
    GLESContextState* state = registry.MakeCurrent(api, second.get());
    EXPECT_EQ(registry.GetContextCount(), 2u);
    EXPECT_EQ(state->context, second.get());
    EXPECT_EQ(api.GetContext(), second.get());
    EXPECT_TRUE(api.IsVertexArray(state->defaultVertexArray));
    ASSERT_TRUE(EAGL::SetCurrentContext(m_Context.Shell().GetMainContext()));
    // The pointer passed in is not a context, yet the entry found is that of the main context,
    // which is current. The count therefore stays at 2.
    GLESContextState* master = registry.MakeCurrent(api, reinterpret_cast<void*>(1));
    EXPECT_EQ(master->context, m_Context.Shell().GetMainContext());
    EXPECT_EQ(registry.GetContextCount(), 2u);
    registry.SetDefaultFramebuffer(m_Context.Shell().GetMainLayer().GetFramebuffer());
    m_Context.Reset();
}
} // namespace
