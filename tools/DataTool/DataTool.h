#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// korva-data's library: a line-based description of a game's data (settings,
// resources, scenes with their game objects) is parsed into a DataDescription and
// built into the data folder the player reads, loose or packed into
// "data.korva3d". Tests and the player's tools call it as the program does.

// A stored field of a global manager given another value: "set <class> <field> <value>".
struct DataSetting
{
    std::string managerClass;
    // Field names of nested records are joined with ".".
    std::string field;
    // The first of values; an array field takes every value as an element.
    std::string value;
    std::vector<std::string> values;
    // "ref <field> <asset>" in a scene's settings block: the field is a
    // reference to the scene's asset of that name (value).
    bool isReference = false;
    int line = 0;
};

// A global manager left out of "globalgamemanagers": "omit <class>".
struct DataOmission
{
    std::string managerClass;
    int line = 0;
};

// An asset scripts load by path: "resource <path> shader". Its key is stored in
// lower case, as lookups lower-case the path they are asked for.
struct DataResource
{
    std::string path;
    std::string kind;
    // A shader-baking description (one shader) or empty for an empty shader.
    std::string description;
    int line = 0;
};

// A movie in our raw container, copied as it is to Data/Raw/<name> (loose in
// packed builds too: the video player opens movies as files): "movie <name>
// <file>", the file relative to the description.
struct DataMovie
{
    std::string name;
    std::string file;
    int line = 0;
};

// A reference's target "builtin <name>" is kept as this prefix and the name.
constexpr const char* kBuiltinReferencePrefix = "builtin:";

// One stored field of a script: "<type> <name> <values>", a nested serializable
// class "<Class> <name> {" ... "}" (an array of them "<Class>[] <name> {" with
// one "{" ... "}" block per element), or "ref <name> <target>" (the target
// "builtin <name>" a built-in resource).
struct DataScriptField
{
    std::string type;
    std::string name;
    std::vector<std::string> values;
    bool isReference = false;
    bool isNested = false;
    // Nested classes: the fields of each element (one for a single object).
    std::vector<std::vector<DataScriptField>> elements;
    int line = 0;
};

// "script <Ns.Class> [in <Assembly.dll>]" ... "end": a script behaviour of the
// game object above, or the script of an asset.
struct DataScript
{
    std::string classNamespace;
    std::string className;
    std::string assembly = "Game.dll";
    std::vector<DataScriptField> fields;
    int line = 0;
};

// "asset <path> script <Ns.Class> [in ...]" ... "end": a script asset in
// "globalgamemanagers.assets", loadable by its lower-cased path.
struct DataScriptAsset
{
    std::string path;
    DataScript script;
    int line = 0;
};

// "component <Class>" ... "end": an engine component of the game object above,
// its stored fields by name in script-field lines ("<type> <name> <values>",
// "ref <name> <clip>"); or "asset <name> clip" ... "end": an audio clip in the
// scene's shared assets, its stored fields the same way; or "asset <name>
// texture <png file> [options]": a 2D texture in the shared assets.
struct DataTextureOptions
{
    // The PNG, relative to the description.
    std::string file;
    bool mipmaps = false;
    bool readable = false;
    // The pixels go into the scene's stream file (sharedassets<i>.stream) and
    // arrive through the asynchronous upload; the texture stays non-readable.
    bool stream = false;
    // A texture format number; 0 keeps the decoded ARGB32.
    int32_t format = 0;
    int32_t filter = 1;
    int32_t wrap = 0;
    int32_t aniso = 1;
};
// "asset <name> sprite <texture asset> rect X Y W H [options]": a sprite of a
// texture asset of the scene, its quad built about the pivot.
struct DataSpriteOptions
{
    std::string texture;
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float pivot[2] = {0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Left, bottom, right, top.
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool packed = false;
    bool rectanglePacking = false;
    // 0 none, 1 flip-h, 2 flip-v, 3 rotate-180, 4 rotate-90.
    uint32_t rotation = 0;
};
// "asset <name> material <shader> [texture|color|float|keyword ...]": a
// material on a built-in shader (by name or identifier) with saved values.
struct DataMaterialOptions
{
    std::string shader;
    std::vector<std::pair<std::string, std::string>> textures;
    std::vector<std::pair<std::string, std::array<float, 4>>> colors;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::string> keywords;
};
// "font <name> [file <font file>] size <N> [names <family>...] [characters
// <text>]": a font asset of the scene with its 8-bit texture and its material
// on the built-in text shader. Without characters it is dynamic (the file's
// bytes, when given, are embedded and rasterised at run time); with them it is
// static: the tool rasterises those characters at N pixels into the texture
// and stores one character record each and the file's kerning pairs.
struct DataFontOptions
{
    // The font file, relative to the description; empty for system fonts only.
    std::string file;
    int32_t size = 0;
    std::vector<std::string> names;
    bool isStatic = false;
    // The static font's characters (UTF-16 code units of the basic plane),
    // ascending and each once.
    std::vector<uint16_t> characters;
};
struct DataComponent
{
    std::string className;
    // The asset's name; empty for a component.
    std::string name;
    DataScript fields;
    int line = 0;
    // For a texture asset (class Texture2D).
    DataTextureOptions texture;
    // For a sprite asset (class Sprite) and a material asset (class Material).
    DataSpriteOptions sprite;
    DataMaterialOptions material;
    // For a font asset (class Font).
    DataFontOptions font;
    // For a clip asset: a WAV or Ogg Vorbis file beside the description whose
    // bytes go into the scene's resource file; empty for a clip without data.
    std::string file;
};

struct DataGameObject
{
    std::string name;
    // Index of an earlier game object of the same scene; -1 for a root.
    int parent = -1;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Euler angles in degrees.
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool active = true;
    int layer = 0;
    // Empty for "Untagged".
    std::string tag;
    // A UI object: a rect transform of this size, anchors and pivot at the
    // centre, in place of the transform.
    bool rect = false;
    float rectSize[2] = {0.0f, 0.0f};
    std::vector<DataScript> scripts;
    std::vector<DataComponent> components;
    int line = 0;
};

// "settings <Class>" ... "end" after a scene statement: the scene's own
// manager of that class (a per-scene manager such as LightmapSettings), its
// stored fields patched by "set <field> <value>..." lines as the global
// managers' are, and its references given by "ref <field> <asset>" lines.
struct DataSceneSettings
{
    std::string managerClass;
    // Each with managerClass the block's class.
    std::vector<DataSetting> settings;
    int line = 0;
};

struct DataScene
{
    // The path the build settings list ("Assets/Scenes/Level0.korva").
    std::string path;
    std::vector<DataGameObject> objects;
    std::vector<DataSceneSettings> settings;
    // The clips of "sharedassets<i>.assets", by name.
    std::vector<DataComponent> assets;
    int line = 0;
};

// "prefab <name> guid <32 hex digits>": a game object hierarchy stored among
// the global assets, its first object the root; the network manager knows it
// by the GUID. Its object, script and component lines follow as a scene's do.
struct DataPrefab
{
    std::string name;
    // As the engine prints a GUID: each word from its lowest four bits up.
    std::string guid;
    // Only the objects are used.
    DataScene body;
    int line = 0;
};

struct DataDescription
{
    // The name errors give: the description's file.
    std::string fileName;
    std::vector<DataSetting> settings;
    std::vector<DataOmission> omissions;
    std::vector<DataResource> resources;
    std::vector<DataScriptAsset> scriptAssets;
    // In build order: scene i becomes "level<i>".
    std::vector<DataScene> scenes;
    std::vector<DataPrefab> prefabs;
    std::vector<DataMovie> movies;
    // The build settings' graphics APIs in the shell's order of preference (11
    // OpenGL ES 3, 8 OpenGL ES 2, 16 Metal); "graphicsAPIs N..." sets others.
    std::vector<int32_t> graphicsAPIs = {11, 8};
    // The last line that holds any text, so that what is missing at the end
    // names a line; 0 for an empty text.
    int lineCount = 0;
};

// The description format by example, as --help shows it.
const char* DataDescriptionFormatHelp();

// Parses the text; false with "<file>:<line>: expected ..., found ..." in error.
// Needs nothing of the engine.
bool ParseDataDescription(std::string_view text, const std::string& fileName, DataDescription& out, std::string& error);
// Reads and parses a description file; a file that cannot be read is an error too.
bool ReadDataDescription(const std::string& path, DataDescription& out, std::string& error);

struct DataBuildOptions
{
    // Only "Data/data.korva3d", holding every file of the loose build.
    bool pack = false;
    // Builds data without a scene, which the player refuses: for tests of that.
    bool allowNoScenes = false;
    // --managed: a converted program's Managed folder, whose metadata file is
    // copied into Data/Managed/Metadata; empty for none.
    std::string managedFolder;
    // --big-endian: every serialized file in the other byte order.
    bool bigEndian = false;
};

// Writes <bundleFolder>/Data: "globalgamemanagers" (every global manager, with
// the build settings listing the scenes), "globalgamemanagers.assets" (preload
// data and resources), "level<i>" with "sharedassets<i>.assets" per scene and
// "korva default resources"; with pack, "data.korva3d" alone. Data also keeps
// ".korva-data-files", the list of what the build wrote: files an earlier build
// listed that this build does not make again are removed, and no other file.
// Nothing in Data changes when the build fails. An empty bundle path and a
// description without a scene are refused; errors about the description name
// its file and line. Starts the object model with the engine classes and
// the file system when they are not running, and stops what it started; on the
// main thread with no load running, as the objects it writes are its own and
// never registered.
bool BuildDataBundle(const DataDescription& description, const std::string& bundleFolder, const DataBuildOptions& options,
                     std::string& summary, std::string& error);

// One line per scene of the description: "Scene <i> '<path>' (level<i>): <n>
// game objects, <r> root game objects".
std::string DescribeDataScenes(const DataDescription& description);

// The program: `korva-data build <description> <bundle folder> [--pack]`,
// `korva-data scenes <description>`, `korva-data --help` and `--version`. 0 on
// success, 1 for a failed build (the message on err), 2 for a usage error (the
// message and the usage on err).
int RunDataTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
