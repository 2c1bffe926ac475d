// The description parser: what each statement gives, and the error of each kind
// of mistake, naming the file and line.

#include <gtest/gtest.h>

#include <string>

#include "tools/DataTool/DataTool.h"

namespace
{
// A failed parse is recorded together with the parser's error text, but the helper still returns
// whatever was filled in, so the checks of the calling test run on it. The ASSERT macros of gtest
// cannot be used here, because they need a function that returns void.
DataDescription Parse(const std::string& text)
{
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text, "game.txt", description, error)) << error;
    return description;
}
} // namespace

TEST(DataDescription, StatementsFillTheDescription)
{
    const DataDescription description = Parse("# settings first\n"
                                              "set PlayerSettings productName \"Korva \\\"Sample\\\" \\\\ 2\"  # trailing\n"
                                              "set TimeManager \"Fixed Timestep\" 0.02\r\n"
                                              "omit InputManager\n"
                                              "resource Shaders/Outline shader\n"
                                              "\n"
                                              "scene Assets/Scenes/Level0.korva\n"
                                              "object \"Main Camera\" position 0 1 -10\n"
                                              "object Player rotation 0 90 0 scale 2 2 2 layer 31\n"
                                              "object Player\n"
                                              "object Hat parent Player active false position 0 1e-1 .5\n"
                                              "scene Assets/Scenes/Empty.korva\n"
                                              "settings LightmapSettings\n"
                                              "set m_Lightmaps.size 2 # grown\n"
                                              "set m_Values 1 2\n"
                                              "ref m_Lightmaps.0.m_Lightmap Light\n"
                                              "end\n");
    EXPECT_EQ(description.fileName, "game.txt");
    ASSERT_EQ(description.settings.size(), 2u);
    EXPECT_EQ(description.settings[0].managerClass, "PlayerSettings");
    EXPECT_EQ(description.settings[0].field, "productName");
    // Two levels of escaping meet here. C++ removes the first, then the parser drops the outer
    // quotes, turns an escaped quote into a quote and a doubled backslash into one. The # after
    // the closing quote starts a comment, so nothing of it reaches the value.
    EXPECT_EQ(description.settings[0].value, "Korva \"Sample\" \\ 2");
    EXPECT_EQ(description.settings[0].line, 2);
    // The quotes let a field name hold a blank. Unquoted, Fixed would be the field and Timestep
    // the first of its values.
    EXPECT_EQ(description.settings[1].field, "Fixed Timestep");
    EXPECT_EQ(description.settings[1].value, "0.02") << "a CR before the line end is not part of the line";
    ASSERT_EQ(description.omissions.size(), 1u);
    EXPECT_EQ(description.omissions[0].managerClass, "InputManager");
    ASSERT_EQ(description.resources.size(), 1u);
    EXPECT_EQ(description.resources[0].path, "Shaders/Outline");
    EXPECT_EQ(description.resources[0].kind, "shader");

    ASSERT_EQ(description.scenes.size(), 2u);
    EXPECT_EQ(description.scenes[0].path, "Assets/Scenes/Level0.korva");
    EXPECT_EQ(description.scenes[0].line, 7);
    EXPECT_TRUE(description.scenes[1].objects.empty());
    ASSERT_EQ(description.scenes[1].settings.size(), 1u);
    const DataSceneSettings& sceneSettings = description.scenes[1].settings[0];
    EXPECT_EQ(sceneSettings.managerClass, "LightmapSettings");
    EXPECT_EQ(sceneSettings.line, 13);
    ASSERT_EQ(sceneSettings.settings.size(), 3u);
    // Lines of both kinds, set and ref, share one list in the order they were written, so the ref
    // line is element 2 after two set lines. Its target is kept as the plain name from the text.
    EXPECT_TRUE(sceneSettings.settings[2].isReference);
    EXPECT_EQ(sceneSettings.settings[2].field, "m_Lightmaps.0.m_Lightmap");
    EXPECT_EQ(sceneSettings.settings[2].value, "Light");
    EXPECT_FALSE(sceneSettings.settings[1].isReference);
    EXPECT_EQ(sceneSettings.settings[0].field, "m_Lightmaps.size");
    // The comment after the 2 must not become a second value, so the whole list is compared and
    // not just its first element.
    EXPECT_EQ(sceneSettings.settings[0].values, std::vector<std::string>{"2"});
    // The lines inside a block name no class, so each entry takes it from the settings statement
    // that opened the block.
    EXPECT_EQ(sceneSettings.settings[1].managerClass, "LightmapSettings");
    EXPECT_EQ(sceneSettings.settings[1].values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sceneSettings.settings[1].line, 15);
    EXPECT_EQ(description.settings.size(), 2u) << "a scene's settings are not the global managers'";
    const std::vector<DataGameObject>& objects = description.scenes[0].objects;
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].name, "Main Camera");
    // Whole numbers such as -10 are exact in a float and can be compared with EXPECT_EQ.
    EXPECT_EQ(objects[0].position[2], -10.0f);
    // Main Camera gives only a position, so its scale and active flag show the defaults that an
    // omitted option leaves: 1 and true.
    EXPECT_EQ(objects[0].scale[0], 1.0f);
    EXPECT_TRUE(objects[0].active);
    EXPECT_EQ(objects[1].rotation[1], 90.0f);
    EXPECT_EQ(objects[1].scale[2], 2.0f);
    // 31 is the highest layer accepted; the table of mistakes below has 32 and -1 refused.
    EXPECT_EQ(objects[1].layer, 31);
    // Two objects may share a name. The list is Main Camera 0, Player 1, Player 2, Hat 3, so Hat's
    // parent is index 2 and not 1. The index counts within the scene's own list.
    EXPECT_EQ(objects[3].parent, 2) << "the nearest game object of that name above";
    EXPECT_FALSE(objects[3].active);
    // The text gives 1e-1 and .5, so an exponent and a missing leading digit are both accepted.
    // 0.1 has no exact float form, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(objects[3].position[1], 0.1f);
    EXPECT_FLOAT_EQ(objects[3].position[2], 0.5f);
    EXPECT_EQ(objects[3].line, 11);
}

TEST(DataDescription, ScriptBlocksGiveTheBehavioursAndAssetsTheirFields)
{
    const DataDescription description = Parse("set MonoManager m_AssemblyNames KorvaEngine.dll Game.dll\n"
                                              "asset Settings/Tuning script Game.Tuning\n"
                                              "int lives 3\n"
                                              "end\n"
                                              "scene A\n"
                                              "object Player\n"
                                              "script Game.Greeter\n"
                                              "string greeting \"Hello from Player\"\n"
                                              "List<int> path 4 5 6\n"
                                              "Stats stats {\n"
                                              "  float speed 2.5\n"
                                              "}\n"
                                              "Pair[] pairs {\n"
                                              "  {\n"
                                              "  int first 1\n"
                                              "  }\n"
                                              "  {\n"
                                              "  }\n"
                                              "}\n"
                                              "ref target Crate:Transform\n"
                                              "end\n"
                                              "script Probe in PlayFixtures.dll\n"
                                              "end\n"
                                              "object Crate\n");
    ASSERT_EQ(description.settings.size(), 1u);
    // A set line outside a block can carry several values as well, and they stay separate in the
    // order written.
    EXPECT_EQ(description.settings[0].values, (std::vector<std::string>{"KorvaEngine.dll", "Game.dll"}));
    ASSERT_EQ(description.scriptAssets.size(), 1u);
    EXPECT_EQ(description.scriptAssets[0].path, "Settings/Tuning");
    // The dot in Game.Tuning parts the namespace from the class, so className holds only the last
    // part.
    EXPECT_EQ(description.scriptAssets[0].script.className, "Tuning");
    ASSERT_EQ(description.scriptAssets[0].script.fields.size(), 1u);
    EXPECT_EQ(description.scriptAssets[0].script.fields[0].values, std::vector<std::string>{"3"});

    ASSERT_EQ(description.scenes.size(), 1u);
    const std::vector<DataScript>& scripts = description.scenes[0].objects[0].scripts;
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].classNamespace, "Game");
    EXPECT_EQ(scripts[0].className, "Greeter");
    // This script line has no "in" part and still ends up with Game.dll, while the second script,
    // which names PlayFixtures.dll after "in", keeps that name.
    EXPECT_EQ(scripts[0].assembly, "Game.dll");
    EXPECT_EQ(scripts[0].line, 7);
    const std::vector<DataScriptField>& fields = scripts[0].fields;
    // Only the fields at the top of the block count here: greeting, path, stats, pairs and target.
    // The fields inside braces belong to the elements of stats and pairs, so speed and first are
    // not among the five.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].type, "string");
    EXPECT_EQ(fields[0].values, std::vector<std::string>{"Hello from Player"});
    EXPECT_EQ(fields[1].values, (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_TRUE(fields[2].isNested);
    // A nested field holds a list of elements, and each element is a list of fields. A plain
    // record such as stats has exactly one element, so elements[0][0] is the first field of that
    // record.
    ASSERT_EQ(fields[2].elements.size(), 1u);
    EXPECT_EQ(fields[2].elements[0][0].name, "speed");
    EXPECT_TRUE(fields[3].isNested);
    // For an array each inner pair of braces is one element. The second pair is empty and must
    // still count, as an element without fields; dropping it would change the length of the array.
    ASSERT_EQ(fields[3].elements.size(), 2u);
    EXPECT_EQ(fields[3].elements[0].size(), 1u);
    EXPECT_TRUE(fields[3].elements[1].empty());
    EXPECT_TRUE(fields[4].isReference);
    // The reference stays one unsplit text. Crate is declared only after this script, so parsing
    // cannot require the target to exist yet, unlike a parent option, which must name an object
    // above.
    EXPECT_EQ(fields[4].values, std::vector<std::string>{"Crate:Transform"});
    // A class name without a dot gives an empty namespace.
    EXPECT_EQ(scripts[1].classNamespace, "");
    EXPECT_EQ(scripts[1].className, "Probe");
    EXPECT_EQ(scripts[1].assembly, "PlayFixtures.dll");
    // Scripts belong to the nearest object above them, so Crate, declared after both blocks, has
    // none.
    EXPECT_TRUE(description.scenes[0].objects[1].scripts.empty());
}

TEST(DataDescription, AnEmptyTextDescribesNoScenes)
{
    // Each text must parse without an error, which Parse checks. The comment and the line of
    // blanks have no newline at their end, so a last line that just stops is covered too.
    for (const char* text : {"", "\n\n", "# only a comment", "   \t  "})
    {
        const DataDescription description = Parse(text);
        EXPECT_TRUE(description.scenes.empty()) << text;
        EXPECT_TRUE(description.settings.empty()) << text;
    }
}

TEST(DataDescription, AByteOrderMarkAtTheStartIsSkipped)
{
    // A hex escape in C++ takes in as many hex digits as follow it. The s of scene is not one, so
    // the mark ends where it should; a word starting with a letter from a to f would need the
    // literal split in two.
    const DataDescription description = Parse("\xEF\xBB\xBFscene Assets/A.korva\nobject P\n");
    ASSERT_EQ(description.scenes.size(), 1u);
    EXPECT_EQ(description.scenes[0].path, "Assets/A.korva");
    EXPECT_EQ(description.scenes[0].objects.size(), 1u);
    EXPECT_EQ(description.lineCount, 2);
}

TEST(DataDescription, MistakesNameTheFileTheLineAndWhatWasExpected)
{
    // Both members are C strings, so a text would end at its first NUL. The text that holds a NUL
    // byte is therefore tested on its own after the loop.
    struct Case
    {
        // Quoting matters to the parser: a quoted word is not taken as a statement or a number, so
        // "scene" A and position 1 "2" 3 both fail, although the message shows the word without
        // its quotes. The quoted movie name is escaped twice: four backslashes in the source are
        // two in the text and one in the name, as the message shows.
        const char* text;
        // The whole message is compared, so rewording one in the parser, or adding a statement or
        // object option to a list it prints, means changing the rows here as well.
        const char* error;
    };
    const Case cases[] = {
        {"scene A\nobjekt Player\n", "game.txt:2: expected a statement (set, omit, resource, movie, asset, font, scene, settings, "
                                     "prefab, object, script or component), found 'objekt'"},
        {"movie\n", "game.txt:1: expected a movie name, found the end of the line"},
        {"movie intro.krvv\n", "game.txt:1: expected a movie file, found the end of the line"},
        {"movie intro.krvv a.krvv b\n", "game.txt:1: expected the end of the line, found 'b'"},
        {"movie ../intro.krvv a.krvv\n",
         "game.txt:1: expected a movie name of relative path parts (no empty, \".\" or \"..\" part), found '../intro.krvv'"},
        {"movie /tmp/intro.krvv a.krvv\n",
         "game.txt:1: expected a movie name of relative path parts (no empty, \".\" or \"..\" part), found '/tmp/intro.krvv'"},
        {"movie a//b a.krvv\n", "game.txt:1: expected a movie name of relative path parts (no empty, \".\" or \"..\" part), found 'a//b'"},
        {"movie a/./b a.krvv\n",
         "game.txt:1: expected a movie name of relative path parts (no empty, \".\" or \"..\" part), found 'a/./b'"},
        {"movie \"a\\\\b\" a.krvv\n",
         "game.txt:1: expected a movie name of relative path parts (no empty, \".\" or \"..\" part), found 'a\\b'"},
        {"movie a.krvv x.krvv\nmovie a.krvv y.krvv\n", "game.txt:2: expected a movie name not listed before (line 1), found 'a.krvv'"},
        {"object Player\n", "game.txt:1: expected a scene statement before the first object, found 'object'"},
        {"scene\n", "game.txt:1: expected a scene path, found the end of the line"},
        {"scene A B\n", "game.txt:1: expected the end of the line, found 'B'"},
        {"scene A\nobject\n", "game.txt:2: expected a game object name, found the end of the line"},
        {"scene A\nobject \"\"\n", "game.txt:2: expected a game object name, found ''"},
        {"scene A\nobject P positon 1 2 3\n",
         "game.txt:2: expected an object option (parent, position, rotation, scale, active, layer, tag or rect), found 'positon'"},
        {"scene A\nobject P position 1 2\n", "game.txt:2: expected a number (z), found the end of the line"},
        {"scene A\nobject P rect 10\n", "game.txt:2: expected a number (height), found the end of the line"},
        {"scene A\nobject P position 1 x 3\n", "game.txt:2: expected a number (y), found 'x'"},
        {"scene A\nobject P scale 1 inf 3\n", "game.txt:2: expected a number (y), found 'inf'"},
        {"scene A\nobject P position 1 \"2\" 3\n", "game.txt:2: expected a number (y), found '2'"},
        {"scene A\nobject P layer 32\n", "game.txt:2: expected a layer from 0 to 31, found '32'"},
        {"scene A\nobject P layer -1\n", "game.txt:2: expected a layer from 0 to 31, found '-1'"},
        {"scene A\nobject P active yes\n", "game.txt:2: expected true or false, found 'yes'"},
        {"scene A\nobject P layer 1 layer 2\n", "game.txt:2: expected each object option at most once, found 'layer'"},
        {"scene A\nobject P parent Q\n", "game.txt:2: expected the name of a game object above in this scene, found 'Q'"},
        {"scene A\nobject Q\nscene B\nobject P parent Q\n",
         "game.txt:4: expected the name of a game object above in this scene, found 'Q'"},
        {"scene A\nobject P parent P\n", "game.txt:2: expected the name of a game object above in this scene, found 'P'"},
        {"set PlayerSettings productName\n", "game.txt:1: expected a value, found the end of the line"},
        {"set PlayerSettings\n", "game.txt:1: expected a stored field name, found the end of the line"},
        {"scene A\nscript Game.Greeter\n", "game.txt:2: expected an object statement before its script, found 'script'"},
        {"scene A\nobject P\nscript Game.G\nint hp 1\n",
         "game.txt:4: expected 'end' for the script block opened on line 3, found the end of the description"},
        {"scene A\nobject P\nscript Game.G\nS s {\nint a 1\nend\n", "game.txt:6: expected '}' for the block opened on line 4, found 'end'"},
        {"scene A\nobject P\nscript Game.G\n}\n", "game.txt:4: expected 'end' to close the script block, found '}'"},
        {"scene A\nobject P\nscript Game.G\nS[] s {\nint a 1\n",
         "game.txt:5: expected '{' to start an element or '}' to end the array, found 'int'"},
        {"scene A\nobject P\nscript Game.G\nint hp 1 {\n", "game.txt:4: expected values or '{', not both, found '{'"},
        {"scene A\nobject P\nscript Game.G\nref target\n",
         "game.txt:4: expected the referenced object (<object>[:<Component>] or an asset path), found the end of the line"},
        {"scene A\nobject P\nscript Game.G\nref font builtin\n",
         "game.txt:4: expected a built-in resource's name (for example Arial.ttf), found the end of the line"},
        {"scene A\nobject P\nscript Game.G\nref font builtin Arial.ttf extra\n", "game.txt:4: expected the end of the line, found 'extra'"},
        {"omit\n", "game.txt:1: expected a global manager class name, found the end of the line"},
        {"resource a/b texture\n", "game.txt:1: expected a resource kind (shader), found 'texture'"},
        {"resource a/b\n", "game.txt:1: expected a resource kind (shader), found the end of the line"},
        {"\n\nset A \"open\n", "game.txt:3: expected a closing '\"', found the end of the line"},
        {"set A \"b\"c d\n", "game.txt:1: expected a blank after the closing '\"', found 'c'"},
        {"set A b\"c\" d\n", "game.txt:1: expected a blank before the opening '\"', found 'b\"'"},
        {"\"scene\" A\n", "game.txt:1: expected a statement (set, omit, resource, movie, asset, font, scene, settings, prefab, object, "
                          "script or component), found 'scene'"},
        {"scene A\nobject P\n\nscene B\nscene A\n", "game.txt:5: expected a scene path not listed before (line 1), found 'A'"},
        {"settings LightmapSettings\n", "game.txt:1: expected a scene statement before its settings, found 'settings'"},
        {"scene A\nsettings\n", "game.txt:2: expected a scene manager class name, found the end of the line"},
        {"scene A\nsettings LightmapSettings\nset m_Lightmaps.size 2\n",
         "game.txt:3: expected 'end' for the settings block opened on line 2, found the end of the description"},
        {"scene A\nsettings LightmapSettings\nobject P\nend\n",
         "game.txt:3: expected a set or ref line or 'end' in the settings block, found 'object'"},
        {"scene A\nsettings LightmapSettings\nref m_Lightmaps.0.m_Lightmap\nend\n",
         "game.txt:3: expected an asset of this scene, found the end of the line"},
        {"scene A\nsettings LightmapSettings\nref m_Lightmaps.0.m_Lightmap A B\nend\n",
         "game.txt:3: expected the end of the line, found 'B'"},
        {"scene A\nsettings LightmapSettings\nset m_Lightmaps.size\nend\n", "game.txt:3: expected a value, found the end of the line"},
        {"scene A\nsettings LightmapSettings\nend x\n", "game.txt:3: expected the end of the line, found 'x'"},
        {"scene A\nsettings LightmapSettings\nend\nsettings LightmapSettings\nend\n",
         "game.txt:4: expected a class without a settings block in this scene (line 2), found 'LightmapSettings'"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFscene A\n", "game.txt:1: expected a statement (set, omit, resource, movie, asset, font, scene, settings, "
                                              "prefab, object, script or component), found '\xEF\xBB\xBFscene'"},
        {"prefab Ball\n", "game.txt:1: expected 'guid', found the end of the line"},
        {"prefab Ball uid 00112233445566778899aabbccddeeff\n", "game.txt:1: expected 'guid', found 'uid'"},
        {"prefab Ball guid 00112233445566778899aabbccddeef\n",
         "game.txt:1: expected a GUID of 32 hexadecimal digits, found '00112233445566778899aabbccddeef'"},
        {"prefab Ball guid 00112233445566778899aabbccddeefg\n",
         "game.txt:1: expected a GUID of 32 hexadecimal digits, found '00112233445566778899aabbccddeefg'"},
        {"prefab Ball guid 00112233445566778899aabbccddeeff\nprefab Ball guid 00112233445566778899aabbccddee00\n",
         "game.txt:2: expected a prefab name not listed before (line 1), found 'Ball'"},
        {"prefab A guid 00112233445566778899AABBCCDDEEFF\nprefab B guid 00112233445566778899aabbccddeeff\n",
         "game.txt:2: expected a GUID not listed before (line 1), found '00112233445566778899aabbccddeeff'"},
        {"prefab Ball guid 00112233445566778899aabbccddeeff\nobject Ball\nobject Other\n",
         "game.txt:3: expected a parent option (a prefab's objects after its first lie under it), found 'Other'"},
        {"prefab Ball guid 00112233445566778899aabbccddeeff\nobject Ball\nasset Beep clip\nend\n",
         "game.txt:3: expected a scene statement before this line (a prefab holds objects, scripts and components), found 'asset'"},
        {"scene A\nprefab Ball guid 00112233445566778899aabbccddeeff\nsettings LightmapSettings\nend\n",
         "game.txt:3: expected a scene statement before this line (a prefab holds objects, scripts and components), found 'settings'"},
    };
    for (const Case& c : cases)
    {
        // A new description and error for each case keep the result of one text from hiding a
        // failure in the next.
        DataDescription description;
        std::string error;
        // EXPECT lets the loop go on after a failure, and the streamed text tells which row
        // failed.
        EXPECT_FALSE(ParseDataDescription(c.text, "game.txt", description, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    DataDescription description;
    std::string error;
    // The length is given because the text has a NUL inside it: 8 bytes for the first line and 10
    // for the second, NUL included, make 18. Without it the string would stop after "ob" and the
    // test would see an unknown statement instead.
    EXPECT_FALSE(ParseDataDescription(std::string("scene A\nob\0ject P\n", 18), "game.txt", description, error));
    EXPECT_EQ(error, "game.txt:2: expected text, found a NUL byte");
}

TEST(DataDescription, AMissingFileOrAFolderIsAnErrorNamingIt)
{
    DataDescription description;
    std::string error;
    // Nothing has been read at this point, so the message names the path without a line number.
    EXPECT_FALSE(ReadDataDescription("/nonexistent/korva/game.txt", description, error));
    EXPECT_EQ(error, "cannot read the description '/nonexistent/korva/game.txt': no such file");
    EXPECT_FALSE(ReadDataDescription("/", description, error));
    // The same error string is used for both calls, so the exact comparison also shows that the
    // second message replaces the first and is not appended to it.
    EXPECT_EQ(error, "cannot read the description '/': it is a folder");
}
