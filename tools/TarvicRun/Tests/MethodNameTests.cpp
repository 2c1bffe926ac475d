// tvrun's method names: what each part becomes, and the texts refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/TarvicRun/MethodName.h"

namespace
{
using tarvic::run::MethodName;
using tarvic::run::ParseMethodName;

// One text covers a namespace with a dot, a nested class and a parameter type that keeps its '+'.
TEST(TarvicRunMethodName, PartsOfAName)
{
    MethodName name;
    std::string error;
    ASSERT_TRUE(ParseMethodName("Mini.Sub.Outer+Inner::Touch(System.Int32,Mini.Calc+Nested)", name, error)) << error;
    EXPECT_EQ("Mini.Sub", name.namespaze);
    EXPECT_EQ((std::vector<std::string>{"Outer", "Inner"}), name.classNames);
    EXPECT_EQ("Touch", name.method);
    EXPECT_EQ((std::vector<std::string>{"System.Int32", "Mini.Calc+Nested"}), name.parameterTypes);

    // The same object is parsed into again, so the empty namespace and parameter list also show
    // that nothing stays from the first name.
    ASSERT_TRUE(ParseMethodName("Global::Run()", name, error)) << error;
    EXPECT_EQ("", name.namespaze);
    EXPECT_TRUE(name.parameterTypes.empty());
}

TEST(TarvicRunMethodName, MalformedTextsAreRefused)
{
    // The texts fail at different steps: "Mini.Calc.Add()" has no "::", "Mini. Calc" holds a
    // blank, "Calc+A.B" has a dot in a nested class, and "Add()x" does not end in ')'.
    for (const char* text :
         {"", "Mini.Calc.Add()", "Mini.Calc::Add", "Mini.Calc::Add(", "::Add()", "Mini.Calc::()", "Mini.Calc::Add(System.Int32,)",
          "Mini.Calc::Add(,)", "Mini. Calc::Add()", "Mini.Calc+::Add()", "Mini.Calc+A.B::Add()", ".Calc::Add()", "Mini.Calc::Add()x"})
    {
        MethodName name;
        std::string error;
        EXPECT_FALSE(ParseMethodName(text, name, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}
} // namespace
