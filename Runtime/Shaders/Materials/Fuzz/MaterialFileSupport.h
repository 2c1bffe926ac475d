#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ShaderBake/ShaderBake.h"

class ClassRegistry;
class Material;
class Shader;

// What the material file's fuzz entry, its seed writer and the OpenGL ES
// check share: serialized files of baked shaders and materials, written with
// our writer, read back into live objects through the engine's transfers and
// awakened in the loading order.

// The classes a material file holds, entered as tests enter them:
// EditorExtension and NamedObject (abstract), Shader, and Material with its
// class hooks.
void RegisterMaterialFileClasses(ClassRegistry& registry);
// What reading material files needs beyond the classes: the shader
// transfers, the type converters, the property names and the Quenlar tables.
void PrepareMaterialFileReads();
// Both, after the object model's start-up, for programs without a test
// environment.
void StartMaterialFileObjectModel();

// A file of baked shaders (path identifiers 1, 2, ...) and materials after
// them. Each added shader has a stand-in object for materials to refer to;
// references to objects the file does not hold are written as none. The
// stand-ins are destroyed with the writer. Main thread, object model started
// with the Shader and Material classes.
class MaterialFileWriter
{
public:
    MaterialFileWriter() = default;
    ~MaterialFileWriter();
    MaterialFileWriter(const MaterialFileWriter&) = delete;
    MaterialFileWriter& operator=(const MaterialFileWriter&) = delete;

    Shader* AddShader(const BakedShaderRecord& record);
    void AddMaterial(Material& material);
    bool Write(bool bigEndian, std::vector<uint8_t>& out);

private:
    std::vector<BakedShaderRecord> m_Shaders;
    std::vector<Shader*> m_StandIns;
    std::vector<Material*> m_Materials;
};

// The named shaders of baked shader files (the first of a name wins), in the
// order of the names; false, saying why, when a file cannot be read or a
// name is in none of them.
bool ReadNamedBakedShaders(const std::vector<std::string>& files, const std::vector<std::string>& names,
                           std::vector<BakedShaderRecord>& out, std::string& error);

// The objects of a material file, in file order.
struct MaterialFileObjects
{
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
};

// Every shader and material of the bytes into new registered objects, their
// references to objects of the same file resolved and all others none,
// through the converting read when asked or the stream read. Nothing is
// awakened. False when the bytes are no serialized file.
bool ReadMaterialFile(const std::vector<uint8_t>& bytes, bool converting, MaterialFileObjects& out);
// As loading awakens them: the shaders (their loading-thread part first),
// then the materials. A shader named "Hidden/Internal-Error" becomes the
// error shader while there is none.
void AwakeMaterialFile(MaterialFileObjects& objects);
void DestroyMaterialFile(MaterialFileObjects& objects);
