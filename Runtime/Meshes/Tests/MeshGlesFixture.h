/*
 * Sets up everything a mesh test needs to draw real frames and compare them with stored images. An
 * environment registers the classes and transfers for the whole program; the fixture then starts a
 * device for each test, loads the shader and prepares its render states under a key. Tests create
 * meshes through the fixture, which owns them, and draw them submesh by submesh with that shader's
 * first pass. The order matters throughout: the state key is computed after the properties are
 * set, and tear-down releases things in the reverse order of their creation.
 */
#pragma once

// The OpenGL ES harness of the mesh draws: Mesa's surfaceless EGL on llvmpipe,
// 128 x 128, level 2, the built-in "Hidden/Internal-Colored" pass with both
// faces drawn, and frames compared byte for byte with the PNGs in Golden/.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

// One number for both the device's frame and the golden comparison, so the pixels read back always
// have the size the comparison expects.
inline constexpr int32_t kMeshGlesSide = 128;

// The mesh and shader classes, the shaders' transfers and, for programs that
// load stored meshes, the file system and the meshes' transfers.
class MeshGlesClasses : public ClassSetupEnvironment
{
public:
    explicit MeshGlesClasses(bool storedMeshes) : m_StoredMeshes(storedMeshes) {}
    void SetUp() override
    {
        // The file system comes up before the class set-up and goes down after it, so it is there
        // for the whole life of the classes.
        if (m_StoredMeshes)
            m_FileSystem = std::make_unique<FileSystemScope>();
        ClassSetupEnvironment::SetUp();
    }
    void TearDown() override
    {
        ClassSetupEnvironment::TearDown();
        m_FileSystem.reset();
    }

protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
        RegisterClassForTest<Mesh>(registry, Mesh::kClassID, "Mesh");
    }
    void AfterStartup() override
    {
        // Shader transfers are needed by every program here, because the fixture loads a baked
        // shader; mesh transfers only by those that read stored meshes.
        Shader::RegisterTransfers();
        if (m_StoredMeshes)
            Mesh::RegisterTransfers();
    }
    // Undoes AfterStartup in reverse order and under the same condition, so nothing is
    // unregistered that was not registered.
    void BeforeShutdown() override
    {
        if (m_StoredMeshes)
            Mesh::UnregisterTransfers();
        Shader::UnregisterTransfers();
    }

private:
    bool m_StoredMeshes;
    // A pointer because the scope is optional and has to end at a set point in TearDown, not when
    // the environment is destroyed.
    std::unique_ptr<FileSystemScope> m_FileSystem;
};

// Turns a property name into the index by which the property sheet stores its values.
inline int32_t PropertyIndex(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The frame against Golden/<name>.png.
inline void ExpectMeshGolden(const std::vector<uint8_t>& bottomUp, const char* name)
{
    // A program that includes this header must have both directory macros defined.
    ExpectGoldenFrame(bottomUp, kMeshGlesSide, KORVA_MESH_GOLDEN_DIR, KORVA_MESH_FAILURE_DIR, name);
}

// Base: ::testing::Test, or a fixture whose set-up runs first and tear-down last.
template <class Base = ::testing::Test> class MeshGlesFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A fatal failure here ends the set-up and skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_Environment.Start(kGLLevelES3, kMeshGlesSide)) << m_Environment.Shell().GetLastError();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        std::string error;
        m_Shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Colored", error);
        ASSERT_NE(m_Shader, nullptr) << error;
        ASSERT_TRUE(m_Shader->IsSupported());
        // The pass's defaults, but both faces: the strip's and the quads'
        // triangles wind both ways here.
        m_Properties.CopyFrom(*m_Shader->GetParsedShader()->m_DefaultProperties);
        // These values have to be in the sheet before the state key is computed below, since the
        // key is a hash of the state properties' values.
        m_Properties.SetVector(PropertyIndex("_Color"), ShaderVector4f{1.0f, 1.0f, 1.0f, 1.0f}, 0);
        m_Properties.SetFloat(PropertyIndex("_SrcBlend"), 0, 1.0f);
        m_Properties.SetFloat(PropertyIndex("_DstBlend"), 0, 0.0f);
        m_Properties.SetFloat(PropertyIndex("_ZWrite"), 0, 1.0f);
        m_Properties.SetFloat(PropertyIndex("_Cull"), 0, 0.0f);
        // The pass's state objects for these values, as a material prepares them.
        Quenlar::ParsedShader& parsed = *m_Shader->GetParsedShader();
        const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
        // The key stands for the current property values. A test that changes a state property
        // must compute the key and prepare the cache again, or ApplyColoredPass goes on using the
        // states prepared here.
        m_StateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &m_Properties, global);
        parsed.PrepareStateCache(static_cast<int32_t>(m_StateKey), &m_Properties, global);
    }
    void TearDown() override
    {
        // Meshes go first, then the shader, then the vertex format cache. The device is a member
        // and outlives them all, as members are destroyed only after TearDown.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        // Still null when the set-up stopped before the shader was loaded.
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        m_Shader = nullptr;
        DestroyVertexFormatCache();
        Base::TearDown();
    }

    // A running count for the label's whole allocator, so only the difference between two readings
    // means anything.
    static uint32_t VertexDataAllocations() { return GetMemoryManager().GetAllocator(MemLabel::VertexData)->GetNumberOfAllocations(); }

    // The fixture keeps the pointer and destroys the mesh in TearDown, so a test must not destroy
    // it itself. The returned reference stays valid when the list grows, because only the pointers
    // move.
    Mesh& NewGlesMesh()
    {
        m_Meshes.push_back(NewTestObject<Mesh>());
        return *m_Meshes.back();
    }

    // Applies the pass; the channels its vertex program reads.
    uint32_t ApplyColoredPass()
    {
        Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        const uint32_t* channels = pass.ApplyPass(m_StateKey, m_Properties, GetDefaultPassContext(), m_Shader, nullptr, nullptr);
        // A soft check that lets the test go on, so the null case is handled again in the return,
        // which then reports no channels.
        EXPECT_NE(channels, nullptr);
        return channels != nullptr ? *channels : 0;
    }

    // Every submesh of the mesh drawn, each moved by its offset.
    void DrawSubMeshes(Mesh& mesh, uint32_t requested, const std::vector<Vector3f>& offsets)
    {
        GfxDevice& device = m_Environment.Device();
        // One acquisition serves all the submeshes and is given back after the last draw.
        MeshRenderData data = mesh.AcquireRenderData();
        for (int32_t subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
        {
            Matrix4x4f world;
            world.SetIdentity();
            // Column 3 of the matrix holds the translation. The offsets need an entry for each
            // submesh, as they are indexed without a check; their z is ignored.
            world.Get(0, 3) = offsets[static_cast<size_t>(subMesh)].x;
            world.Get(1, 3) = offsets[static_cast<size_t>(subMesh)].y;
            device.SetWorldMatrix(world);
            // Adds the requested channels to those the shader reads, so a test can ask for one the
            // mesh lacks, such as normals, and exercise the default streams.
            const uint32_t channels = ApplyColoredPass() | requested;
            MeshBuffers buffers;
            DrawBuffersRange range;
            ASSERT_TRUE(SetupSubMeshDraw(data, channels, subMesh, buffers, range, 0)) << "submesh " << subMesh;
            device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDeclaration,
                               channels);
        }
        Mesh::ReleaseRenderData(data);
    }

    void ExpectGolden(const std::vector<uint8_t>& bottomUp, const char* name) { ExpectMeshGolden(bottomUp, name); }

    QuenlarTesting::QuenlarGlesEnvironment m_Environment;
    Shader* m_Shader = nullptr;
    ShaderPropertySheet m_Properties{MemLabel::Shader};
    uint32_t m_StateKey = 0;
    std::vector<Mesh*> m_Meshes;
};
