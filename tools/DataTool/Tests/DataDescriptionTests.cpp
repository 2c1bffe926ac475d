// The description parser: what each statement gives, and the error of each kind
// of mistake, naming the file and line.

#include <gtest/gtest.h>

#include <string>

#include "tools/DataTool/DataTool.h"

namespace
{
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
                                              "scene Assets/Scenes/Empty.korva\n");
    EXPECT_EQ(description.fileName, "game.txt");
    ASSERT_EQ(description.settings.size(), 2u);
    EXPECT_EQ(description.settings[0].managerClass, "PlayerSettings");
    EXPECT_EQ(description.settings[0].field, "productName");
    EXPECT_EQ(description.settings[0].value, "Korva \"Sample\" \\ 2");
    EXPECT_EQ(description.settings[0].line, 2);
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
    const std::vector<DataGameObject>& objects = description.scenes[0].objects;
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].name, "Main Camera");
    EXPECT_EQ(objects[0].position[2], -10.0f);
    EXPECT_EQ(objects[0].scale[0], 1.0f);
    EXPECT_TRUE(objects[0].active);
    EXPECT_EQ(objects[1].rotation[1], 90.0f);
    EXPECT_EQ(objects[1].scale[2], 2.0f);
    EXPECT_EQ(objects[1].layer, 31);
    EXPECT_EQ(objects[3].parent, 2) << "the nearest game object of that name above";
    EXPECT_FALSE(objects[3].active);
    EXPECT_FLOAT_EQ(objects[3].position[1], 0.1f);
    EXPECT_FLOAT_EQ(objects[3].position[2], 0.5f);
    EXPECT_EQ(objects[3].line, 11);
}

TEST(DataDescription, AnEmptyTextDescribesNoScenes)
{
    for (const char* text : {"", "\n\n", "# only a comment", "   \t  "})
    {
        const DataDescription description = Parse(text);
        EXPECT_TRUE(description.scenes.empty()) << text;
        EXPECT_TRUE(description.settings.empty()) << text;
    }
}

TEST(DataDescription, AByteOrderMarkAtTheStartIsSkipped)
{
    const DataDescription description = Parse("\xEF\xBB\xBFscene Assets/A.korva\nobject P\n");
    ASSERT_EQ(description.scenes.size(), 1u);
    EXPECT_EQ(description.scenes[0].path, "Assets/A.korva");
    EXPECT_EQ(description.scenes[0].objects.size(), 1u);
    EXPECT_EQ(description.lineCount, 2);
}

TEST(DataDescription, MistakesNameTheFileTheLineAndWhatWasExpected)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"scene A\nobjekt Player\n", "game.txt:2: expected a statement (set, omit, resource, scene or object), found 'objekt'"},
        {"object Player\n", "game.txt:1: expected a scene statement before the first object, found 'object'"},
        {"scene\n", "game.txt:1: expected a scene path, found the end of the line"},
        {"scene A B\n", "game.txt:1: expected the end of the line, found 'B'"},
        {"scene A\nobject\n", "game.txt:2: expected a game object name, found the end of the line"},
        {"scene A\nobject \"\"\n", "game.txt:2: expected a game object name, found ''"},
        {"scene A\nobject P positon 1 2 3\n",
         "game.txt:2: expected an object option (parent, position, rotation, scale, active or layer), found 'positon'"},
        {"scene A\nobject P position 1 2\n", "game.txt:2: expected a number (z), found the end of the line"},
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
        {"set A b c d\n", "game.txt:1: expected the end of the line, found 'd'"},
        {"omit\n", "game.txt:1: expected a global manager class name, found the end of the line"},
        {"resource a/b texture\n", "game.txt:1: expected a resource kind (shader), found 'texture'"},
        {"resource a/b\n", "game.txt:1: expected a resource kind (shader), found the end of the line"},
        {"\n\nset A \"open\n", "game.txt:3: expected a closing '\"', found the end of the line"},
        {"set A \"b\"c d\n", "game.txt:1: expected a blank after the closing '\"', found 'c'"},
        {"set A b\"c\" d\n", "game.txt:1: expected a blank before the opening '\"', found 'b\"'"},
        {"\"scene\" A\n", "game.txt:1: expected a statement (set, omit, resource, scene or object), found 'scene'"},
        {"scene A\nobject P\n\nscene B\nscene A\n", "game.txt:5: expected a scene path not listed before (line 1), found 'A'"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFscene A\n",
         "game.txt:1: expected a statement (set, omit, resource, scene or object), found '\xEF\xBB\xBFscene'"},
    };
    for (const Case& c : cases)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(c.text, "game.txt", description, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    DataDescription description;
    std::string error;
    EXPECT_FALSE(ParseDataDescription(std::string("scene A\nob\0ject P\n", 18), "game.txt", description, error));
    EXPECT_EQ(error, "game.txt:2: expected text, found a NUL byte");
}

TEST(DataDescription, AMissingFileOrAFolderIsAnErrorNamingIt)
{
    DataDescription description;
    std::string error;
    EXPECT_FALSE(ReadDataDescription("/nonexistent/korva/game.txt", description, error));
    EXPECT_EQ(error, "cannot read the description '/nonexistent/korva/game.txt': no such file");
    EXPECT_FALSE(ReadDataDescription("/", description, error));
    EXPECT_EQ(error, "cannot read the description '/': it is a folder");
}
