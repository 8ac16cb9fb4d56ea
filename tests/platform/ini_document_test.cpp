/*
 * Pins down how INI text is parsed, looked up, changed and written back, with names and values
 * held as Shift-JIS bytes. The tests parse short literals under one of two dialects and read the
 * results through FindOr or as serialized text. The Settings dialect merges repeated sections and
 * keeps comments, while PrivateProfile answers from the first match alone. The last tests cover
 * the checks on names and values and the cutting of text to a buffer's size.
 */
#include "platform/ini_document.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Gives an absent key a text of its own, so that a test can tell it from a key whose value is
// empty.
std::string FindOr(const IniDocument& document, std::string_view section, std::string_view key) {
    std::optional<std::string_view> value = document.Find(section, key);
    return value ? std::string(*value) : std::string("<missing>");
}

} // namespace

TEST(IniDocument, MatchesNamesWithoutCaseAndSurroundingBlanks) {
    // The first section's lines end in CR LF and the second's in LF alone; the CR must not become
    // part of the value "Off".
    IniDocument document = IniDocument::Parse("[ Condition ]\r\n  ItemHelp = Off  \r\n"
                                              "[Other]\nitemhelp=x\n",
                                              IniDialect::Settings);
    EXPECT_EQ(FindOr(document, "condition", "ITEMHELP"), "Off");
    // The names asked for are trimmed and folded as well, not just those in the text.
    EXPECT_EQ(FindOr(document, " CONDITION\t", " itemHelp "), "Off");
    EXPECT_EQ(FindOr(document, "Condition", "Missing"), "<missing>");
    EXPECT_EQ(FindOr(document, "Missing", "ItemHelp"), "<missing>");
}

TEST(IniDocument, PassesOverAByteOrderMarkAtTheStartOnly) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string text = "[Condition]\nItemHelp=Off\n";
    auto serialized = [](const std::string& bytes) {
        return IniDocument::Parse(bytes, IniDialect::Settings).Serialize();
    };
    EXPECT_EQ(serialized(mark + text), serialized(text));
    const std::string other = "[Other]\nKey=x\n";
    // The mark stands right before [Other], so that line must not be read as the plain header it
    // is in the other text.
    EXPECT_NE(serialized(text + mark + other), serialized(text + other))
        << "a mark further on is part of its line";
}

TEST(IniDocument, KeepsValuesAsPlainText) {
    IniDocument document = IniDocument::Parse("[CopyOut]\n"
                                              "Width=0.1,0.2, 0.3 ,,\n"
                                              "Path=C:\\data\\n\\t\n"
                                              "Equals=a=b\n"
                                              "Quoted=\"  padded  \"\n"
                                              "Single='x'\n"
                                              "Unpaired=\"x\n"
                                              "Empty=\n",
                                              IniDialect::Settings);
    EXPECT_EQ(FindOr(document, "CopyOut", "Width"), "0.1,0.2, 0.3 ,,");
    // Backslashes are no escapes: the \n and \t of the path stay two characters each.
    EXPECT_EQ(FindOr(document, "CopyOut", "Path"), "C:\\data\\n\\t");
    // The first equals sign ends the key, and later ones belong to the value.
    EXPECT_EQ(FindOr(document, "CopyOut", "Equals"), "a=b");
    // One matching pair of quotes comes off and the blanks inside it stay. A quote without its
    // partner, as in Unpaired, is kept as text.
    EXPECT_EQ(FindOr(document, "CopyOut", "Quoted"), "  padded  ");
    EXPECT_EQ(FindOr(document, "CopyOut", "Single"), "x");
    EXPECT_EQ(FindOr(document, "CopyOut", "Unpaired"), "\"x");
    EXPECT_EQ(FindOr(document, "CopyOut", "Empty"), "");
}

// 0x83 0x41 and 0x83 0x61 are two different katakana: their trail bytes look like 'A' and 'a'
// but must not be folded together.
TEST(IniDocument, DoesNotFoldTrailBytesOfDoubleByteNames) {
    IniDocument document = IniDocument::Parse(
        "[Model.\x83\x41]\nKey=first\n[Model.\x83\x61]\nKey=second\n", IniDialect::Settings);
    // Were the trail bytes folded, both headers would name one section, and its first value would
    // answer the second lookup too.
    EXPECT_EQ(FindOr(document, "model.\x83\x41", "key"), "first");
    EXPECT_EQ(FindOr(document, "MODEL.\x83\x61", "KEY"), "second");
    EXPECT_TRUE(IniNamesEqual("ab\x83\x41", "AB\x83\x41"));
    EXPECT_FALSE(IniNamesEqual("\x83\x41", "\x83\x61"));
}

TEST(IniDocument, SettingsDialectMergesRepeatsAndKeepsComments) {
    IniDocument document = IniDocument::Parse("; written by hand\n"
                                              "orphan=dropped\n"
                                              "[A]\n# note\nx=1\nx=2\nno value line\nbad]key=3\n"
                                              "[a]\ny=4\n"
                                              "[]\nz=5\n",
                                              IniDialect::Settings);
    EXPECT_EQ(FindOr(document, "A", "x"), "1");
    EXPECT_EQ(FindOr(document, "A", "y"), "4");
    // Dropped are the key before any section, the repeated x, the line without an equals sign, the
    // key with a bracket in it, and the nameless section with its z. The key y moves under [A],
    // which keeps its first spelling.
    EXPECT_EQ(document.Serialize(), "; written by hand\n\n[A]\n# note\nx=1\ny=4\n");
}

TEST(IniDocument, PrivateProfileDialectAnswersFromTheFirstOccurrence) {
    IniDocument document = IniDocument::Parse("[Cams]\nName1=first\nName1=second\nNoEquals\n"
                                              ";Name2=comment-like\n"
                                              "[Cams]\nName3=in second section\n",
                                              IniDialect::PrivateProfile);
    EXPECT_EQ(FindOr(document, "Cams", "Name1"), "first");
    EXPECT_EQ(FindOr(document, "Cams", "NoEquals"), "<missing>");
    // A semicolon starts no comment in this dialect, so the line is an ordinary entry whose key
    // includes it.
    EXPECT_EQ(FindOr(document, "Cams", ";Name2"), "comment-like");
    // The search ends with the first [Cams], even though the key is missing there and present in
    // the second.
    EXPECT_EQ(FindOr(document, "Cams", "Name3"), "<missing>");
}

TEST(IniDocument, SetReportsChangeAndSerializedValuesReadBack) {
    // Values that a careless writer would lose: the reader strips outer blanks and one pair of
    // quotes, so these must be written in a form that survives it.
    const std::string values[] = {
        "a,b,,c",
        "\x83\x5C\x95\x5C\x8E\xA6", // Shift-JIS with 0x5C trail bytes
        "\x88\x5B\x88\x5D",         // trail bytes that look like brackets
        "  leading and trailing  ",
        "\"quoted\"",
        "'",
        "%d,%lf ; not a comment # either",
        "[not a section]",
        "",
    };
    IniDocument document;
    for (size_t i = 0; i < std::size(values); ++i) {
        // Adding a key counts as a change even when its value is empty. Setting the same value
        // again under another spelling finds the same entry and reports none.
        EXPECT_TRUE(document.Set("Section", "Key" + std::to_string(i), values[i]));
        EXPECT_FALSE(document.Set(" section ", "KEY" + std::to_string(i), values[i]));
    }
    IniDocument reread = IniDocument::Parse(document.Serialize(), IniDialect::Settings);
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(FindOr(reread, "Section", "Key" + std::to_string(i)), values[i]) << i;
    }
}

TEST(IniDocument, ValidatesWhatTheWriterCanStore) {
    EXPECT_TRUE(IsValidIniSection("CamCommand.PREVIEW   "));
    EXPECT_FALSE(IsValidIniSection("  "));
    EXPECT_FALSE(IsValidIniSection("a\nb"));
    // A semicolon or hash is refused only at the start of a key, where the line would read back as
    // a comment; further in it is allowed.
    for (std::string_view key : {"LeyaNo7", "COM1:", "a:b", "a;b", "a#b"}) {
        EXPECT_TRUE(IsValidIniKey(key)) << key;
    }
    for (std::string_view key : {"", "a=b", "[a", "a]", "a[b", ";a", "#a", "a\rb", "a\nb"}) {
        EXPECT_FALSE(IsValidIniKey(key)) << key;
    }
    EXPECT_TRUE(IsValidIniValue("a=b;c#d"));
    EXPECT_FALSE(IsValidIniValue("line\nbreak"));
    // The length is given because the literal would otherwise end at its zero byte: 4 + 1 + 4
    // makes 9.
    EXPECT_FALSE(IsValidIniValue(std::string_view("zero\0byte", 9)));
}

TEST(IniDocument, FitToBufferCutsWithoutSplittingDoubleByteCharacters) {
    struct Case {
        std::string_view text;
        size_t size;
        std::string_view expected;
    };
    // The size includes room for a closing zero, so 4 leaves three bytes and 1 leaves none. With
    // size 3, two bytes are left for "a" and the lead byte 0x82, which is dropped since its trail
    // byte does not fit. A zero byte inside the text ends it, however large the buffer.
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"abc", 4, "abc"},
        {"abc", 0, ""},
        {"abc", 1, ""},
        {"a\x82\xA0"
         "b",
         3, "a"}, // the double-byte character does not fit whole
        {"a\x82\xA0"
         "b",
         4, "a\x82\xA0"},
        {std::string_view("ab\0cd", 5), 10, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitToBuffer(c.text, c.size), c.expected) << c.text << " " << c.size;
    }
}
