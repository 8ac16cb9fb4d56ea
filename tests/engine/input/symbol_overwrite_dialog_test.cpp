/*
 * Checks the dialog model that edits a symbol name held in code page 932 bytes. The field shows
 * that name as UTF-8, and text is accepted only when its converted form takes at most twelve
 * bytes.
 */
#include "engine/input/symbol_overwrite_dialog.h"

#include <gtest/gtest.h>

namespace input {
namespace {

TEST(SymbolOverwriteDialogModel, NamesFitWhenTheirCodePageFormTakesTwelveBytesAtMost) {
    struct Case {
        std::string_view utf8;
        bool fits;
    };
    for (const Case& c :
         {Case{"", true}, Case{"ABCDEFGHIJKL", true}, Case{"ABCDEFGHIJKLM", false},
          Case{"部品部品部品", true},                               // six double-byte characters
          Case{"部品部品部品A", false}, Case{"ｼﾝﾎﾞﾙｼﾝﾎﾞﾙAB", true}, // half-width kana take one byte
          Case{"\xF0\x9F\x98\x80", false}}) {                       // no code page 932 form
        EXPECT_EQ(SymbolOverwriteDialogModel::FitsName(c.utf8), c.fits) << c.utf8;
    }
}

TEST(SymbolOverwriteDialogModel, OkTakesTheFieldAndAnUnfitTextChangesNothing) {
    SymbolOverwriteDialogModel model("/data/parts.sbl", "\x95\x94\x95\x69", 7); // "部品"
    EXPECT_EQ(model.FieldText(), "部品");
    EXPECT_EQ(model.Slot(), 7);
    EXPECT_FALSE(model.Accept("ABCDEFGHIJKLM"));
    // The thirteen-byte text is refused before anything is stored, so the name from the
    // constructor stays.
    EXPECT_EQ(model.Name(), "\x95\x94\x95\x69");
    EXPECT_TRUE(model.Accept("ボルト"));
    // Three double-byte characters: six bytes, well within twelve.
    EXPECT_EQ(model.Name(), "\x83\x7B\x83\x8B\x83\x67");
}

} // namespace
} // namespace input
