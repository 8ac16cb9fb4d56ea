/*
 * Checks the string functions that take a path apart at its last separator and last dot, compare
 * extensions, and trim or rewrite a path in place. They work on text alone; the paths used here
 * need not exist.
 */
#include "engine/files/path_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace files;

TEST(PathHelpers, SplitNamesIntoFolderBaseAndExtension) {
    struct Case {
        const char* path;
        const char* base;
        const char* extension;
        const char* folder;
        const char* name;
    };
    // The dot counts only when it comes after the last separator, and of several dots the last one
    // wins: "drawing.vkt.txt" has the base "drawing.vkt". The folder keeps its separator, so
    // folder plus name gives the path again.
    const Case cases[] = {
        {"/home/u/plan.vkt", "plan", "vkt", "/home/u/", "plan.vkt"},
        {"/home/u/plan", "plan", "", "/home/u/", "plan"},
        {"plan.VK~", "plan", "VK~", "", "plan.VK~"},
        {"/home/u.d/plan", "plan", "", "/home/u.d/", "plan"},
        {"/a/drawing.vkt.txt", "drawing.vkt", "txt", "/a/", "drawing.vkt.txt"},
        {"/a/", "", "", "/a/", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileBaseName(c.path), c.base);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        SplitPath split = SplitPathAtLastSeparator(c.path);
        EXPECT_EQ(split.folder, c.folder);
        EXPECT_EQ(split.name, c.name);
    }
}

// The path's extension is raised to upper case before comparing, and the wanted one is passed in
// upper case. A path without an extension equals the empty string.
TEST(PathHelpers, ExtensionsCompareInUpperCaseWithoutTheDot) {
    EXPECT_TRUE(ExtensionEquals("/a/plan.vuz", "VUZ"));
    EXPECT_TRUE(ExtensionEquals("/a/plan.Zmn", "ZMN"));
    EXPECT_FALSE(ExtensionEquals("/a/plan.vuz", "ZMN"));
    EXPECT_TRUE(ExtensionEquals("/a/plan", ""));
    EXPECT_FALSE(ExtensionEquals("/a.vuz/plan", "VUZ"));
}

TEST(PathHelpers, ReplaceExtensionWithDotEndsTheBaseNameWithOneDot) {
    std::string withExtension = "/a/b.vkt";
    ReplaceExtensionWithDot(withExtension);
    EXPECT_EQ(withExtension, "/a/b.");
    std::string without = "/a/b";
    ReplaceExtensionWithDot(without);
    EXPECT_EQ(without, "/a/b.");
    // The dot in the folder must not be taken for the start of an extension, or the path would be
    // cut to "/a.".
    std::string dottedFolder = "/a.x/b";
    ReplaceExtensionWithDot(dottedFolder);
    EXPECT_EQ(dottedFolder, "/a.x/b.");
}

TEST(PathHelpers, TrimTrailingBackslashDropsOneSeparatorButKeepsTheRoot) {
    struct Case {
        const char* path;
        const char* trimmed;
    };
    const Case cases[] = {{"/home/u/", "/home/u"},
                          {"/home/u", "/home/u"},
                          {"/home//", "/home/"},
                          {"/", "/"},
                          {"", ""}};
    for (const Case& c : cases) {
        std::string path = c.path;
        // The return value is the length before trimming: "/home/u/" gives 8 although 7 characters
        // remain. The path is changed in place by this call, so the next line sees the result.
        EXPECT_EQ(TrimTrailingBackslash(path), std::string(c.path).size());
        EXPECT_EQ(path, c.trimmed) << c.path;
    }
}

// In UTF-8 the bytes of the two kanji lie above 0x7F, outside the range of a to z, so they must
// come through unchanged.
TEST(PathHelpers, UpperCaseTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperAscii("図面a.vkt"), "図面A.VKT");
}
