/*
 * Checks a PDF reader from single objects up to a file's cross-reference data. Each case puts
 * literal bytes into a scratch file, opens it as a PdfInputFile and hands it to ParsePdfObject
 * with a byte offset, or to ReadPdfXref, and then checks the items, numbers and offsets that come
 * back. Parsing a stream object and loading its bytes are two steps, and the second takes the file
 * again, so stream cases keep their ParsedFile alive until LoadStreamData has run. References lead
 * somewhere only once their targets are in the reader's m_objects, which the test of references
 * fills itself.
 */
#include "print/pdf_input_file.h"
#include "print/pdf_reader.h"
#include "tests/print/pdf_reader_test_support.h"
#include "tests/print/pdf_test_support.h"

#include <gtest/gtest.h>

namespace {

using print::CPdfArray;
using print::CPdfDictionary;
using print::CPdfItem;
using print::CPdfObject;
using print::CPdfReference;
using print::IsPdfType;
using print::PdfInputFile;
using print::PdfReader;

// A file written to a scratch folder and opened for reading.
class ParsedFile {
public:
    // A failed open is recorded with EXPECT_TRUE and the test goes on, because the ASSERT macros
    // return from the function and cannot be used in a constructor.
    explicit ParsedFile(const std::string& bytes) {
        m_path = m_folder.Sub("input.pdf");
        print_test::WriteWholeFile(m_path, bytes);
        EXPECT_TRUE(m_file.Open(m_path));
    }
    PdfInputFile& File() { return m_file; }
    const std::string& Path() const { return m_path; }

private:
    // Declared before m_file, so it is constructed first and destroyed last: the open file goes
    // away before the folder that holds it.
    print_test::ScratchFolder m_folder;
    std::string m_path;
    PdfInputFile m_file;
};

// The file is gone when this returns, so it suits objects whose values are read during parsing. A
// stream's bytes need the file again; those tests build a ParsedFile of their own.
std::unique_ptr<CPdfObject> Parse(PdfReader& reader, const std::string& text) {
    ParsedFile file(text);
    return reader.ParsePdfObject(file.File(), 0);
}

TEST(PdfObjectParser, ObjectHeaderAndDictionary) {
    PdfReader reader;
    auto object = Parse(reader, "12 3 obj << /A 1 /B (text) /C [1 2 3] /D 4 0 R /E true >> endobj");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_number, 12);
    EXPECT_EQ(object->m_generation, 3);
    // The whole dictionary is one item of the object; its five entries are reached with FindKey
    // and do not count here.
    ASSERT_EQ(object->GetItemCount(), 1u);
    EXPECT_EQ(object->FindKey("/A")->GetNumber(), 1.0);
    EXPECT_EQ(object->FindKey("/B")->GetText(), "text");
    const CPdfArray* array = print::AsPdfArray(object->FindKey("/C"));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(array->GetAt(i)->GetNumber(), static_cast<double>(i + 1));
    }
    // The three tokens "4 0 R" become one item. Its type name is checked first, since static_cast
    // makes no check of its own at run time.
    const CPdfItem* reference = object->FindKey("/D");
    ASSERT_TRUE(IsPdfType(reference, "LINK"));
    EXPECT_EQ(static_cast<const CPdfReference*>(reference)->GetObjectNumber(), 4);
    EXPECT_EQ(object->FindKey("/E")->GetTypeName(), "ITEM");
    EXPECT_FALSE(object->FindKey("/E")->GetBool());
    EXPECT_EQ(object->FindKey("/Missing"), nullptr);
}

TEST(PdfObjectParser, EdgeCasesOfTheParser) {
    PdfReader reader;
    {
        auto object = Parse(reader, "1 0 obj << /A 1 /A 2 >> endobj");
        EXPECT_EQ(object->FindKey("/A")->GetNumber(), 1.0) << "the first of a repeated key wins";
    }
    {
        // Three numbers and one further item remain, and none of them has the type ARRAY, so
        // callers must not expect an array just because a bracket was opened.
        auto object = Parse(reader, "1 0 obj [ 1 2 3 endobj");
        ASSERT_EQ(object->GetItemCount(), 4u) << "an unclosed array leaves its loose items";
        for (size_t i = 0; i < object->GetItemCount(); ++i) {
            EXPECT_NE(object->GetItem(i)->GetTypeName(), "ARRAY");
        }
    }
    {
        // An odd count of hex digits is filled up with a zero, so <414> gives the bytes 41 40, and
        // blanks between digits are skipped, so <41 42> gives "AB". The doubled backslash puts the
        // escape \0 into the PDF text, which the parser turns into a zero byte; the expected
        // string needs its explicit length 3 because a C string would end there.
        auto object = Parse(reader, "1 0 obj [<414> <41> <41 42> (a\\0b)] endobj");
        const CPdfArray* array = print::AsPdfArray(object->GetItem(0));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetAt(0)->GetText(), "\x41\x40");
        EXPECT_EQ(array->GetAt(1)->GetText(), "\x41");
        EXPECT_EQ(array->GetAt(2)->GetText(), "AB");
        EXPECT_EQ(array->GetAt(3)->GetText(), std::string("a\0b", 3)) << "0 bytes do not cut";
    }
    {
        // Keys and values are taken in pairs: "5 /Lost" goes as a whole, so "/Kept 6" stays
        // correctly paired instead of shifting by one.
        auto object = Parse(reader, "1 0 obj << 5 /Lost /Kept 6 >> endobj");
        const CPdfDictionary* dictionary = object->GetFirstDictionary();
        ASSERT_NE(dictionary, nullptr);
        EXPECT_EQ(dictionary->GetCount(), 1u) << "a key that is not a name is dropped";
        EXPECT_EQ(object->FindKey("/Kept")->GetNumber(), 6.0);
    }
    {
        auto object = Parse(reader, "1 0 obj << /A [1 2 >> endobj");
        EXPECT_NE(object, nullptr) << "unbalanced brackets close with what the stack holds";
    }
}

TEST(PdfObjectParser, DeepNestingEndsTheObjectInsteadOfTheStack) {
    // With a nested call for each level, 100,000 brackets could use up the call stack, while
    // parsing or while freeing the result. Only a non-null object is asked for; how many levels it
    // keeps is left open.
    PdfReader reader;
    auto object =
        Parse(reader, "1 0 obj " + std::string(100000, '[') + std::string(100000, ']') + " endobj");
    EXPECT_NE(object, nullptr);
}

TEST(PdfObjectParser, StreamObjectsHoldTheStreamThenTheDictionary) {
    PdfReader reader;
    ParsedFile file("7 0 obj\n<< /Length 11 >>\nstream\r\nhello world\nendstream\nendobj\n");
    auto object = reader.ParsePdfObject(file.File(), 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetItemCount(), 2u);
    EXPECT_EQ(object->GetItem(0)->GetTypeName(), "STREAM");
    EXPECT_EQ(object->GetItem(1)->GetTypeName(), "DIC");
    // The bytes must be loaded before the length and data are read. /Length 11 covers "hello
    // world" alone, neither the line break after the keyword nor the one before endstream.
    ASSERT_NE(object->LoadStreamData(file.File()), nullptr);
    ASSERT_EQ(object->GetStreamLength(), 11u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->GetStreamData()), 11),
              "hello world");
}

// The data begins after the one end of line that follows the keyword, so a stream that holds
// nothing but line breaks keeps them, whichever end of line its writer used. (A carriage return
// alone before data that begins with a line feed would read as both ends of one line.)
TEST(PdfObjectParser, StreamDataBeginsAfterOneEndOfLine) {
    PdfReader reader;
    // Each row pairs what follows the keyword with the data expected back. With "\r" and "\r\n",
    // the first carriage return ends the keyword's line and the other two bytes are data; the rows
    // that start with a blank show that it is passed over before the end of line.
    const struct {
        const char* endOfLine;
        std::string data;
    } cases[] = {
        {"\n", "\n"},   {"\n", "\r\n"},   {"\n", "\n\nq"},   {"\n", "q\n"},
        {"\r\n", "\n"}, {"\r\n", "\r\n"}, {"\r\n", "\n\nq"}, {"\r", "\r\n"},
        {"\r", "q\n"},  {" \n", "\n"},    {" \r\n", "q"},
    };
    for (const auto& c : cases) {
        // /Length is the exact size of the data, so skipping one byte too many or too few shifts
        // the result and the comparison fails.
        ParsedFile file("7 0 obj\n<< /Length " + std::to_string(c.data.size()) + " >>\nstream" +
                        c.endOfLine + c.data + "\nendstream\nendobj\n");
        auto object = reader.ParsePdfObject(file.File(), 0);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->LoadStreamData(file.File()), nullptr);
        // Line breaks are hard to see in a failure message, so it gives the code of the first byte
        // after the keyword (10, 13 or 32) and the data size.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->GetStreamData()),
                              object->GetStreamLength()),
                  c.data)
            << "after " << static_cast<int>(c.endOfLine[0]) << " " << c.data.size();
    }
}

TEST(PdfObjectParser, StreamLengthsBeyondTheFileReadNothing) {
    PdfReader reader;
    // The lengths are past the end of the file, zero, negative, and too large for a 64-bit
    // integer. Zero counts as nothing to read too, so a null result does not by itself mean a
    // damaged file.
    for (const char* length : {"100000000", "0", "-5", "1e30"}) {
        ParsedFile file(std::string("7 0 obj\n<< /Length ") + length +
                        " >>\nstream\nabc\nendstream\nendobj\n");
        auto object = reader.ParsePdfObject(file.File(), 0);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->LoadStreamData(file.File()), nullptr) << length;
        EXPECT_EQ(object->GetStreamLength(), 0u) << length;
    }
}

TEST(PdfObjectParser, AnUnreachableOffsetGivesNull) {
    PdfReader reader;
    // The file has 16 bytes, so offset 1000 lies well past its end.
    ParsedFile file("1 0 obj 5 endobj");
    EXPECT_EQ(reader.ParsePdfObject(file.File(), 1000), nullptr);
}

TEST(PdfReferences, FollowOnlyObjectsOfOneItem) {
    PdfReader reader;
    const std::string text =
        "1 0 obj 42 endobj\n2 0 obj /Name endobj\n3 0 obj [1 2] endobj\n"
        "4 0 obj << /K 1 >> endobj\n5 0 obj << /Length 1 >> stream\nx\nendstream endobj\n"
        "6 0 obj << /R1 1 0 R /R2 2 0 R /R3 3 0 R /R4 4 0 R /R5 5 0 R /R9 9 0 R >> endobj\n";
    ParsedFile file(text);
    for (int number = 1; number <= 6; ++number) {
        // The search finds the header and not a reference, because references end in "0 R". The
        // offset found is where parsing starts.
        size_t offset = text.find(std::to_string(number) + " 0 obj");
        auto object = reader.ParsePdfObject(file.File(), static_cast<int64_t>(offset));
        ASSERT_NE(object, nullptr) << number;
        // Ownership moves to the reader. From here on FindPdfObject and the references held by
        // object 6 can reach the object.
        reader.m_objects.Add(std::move(object));
    }
    const CPdfObject* holder = reader.FindPdfObject(6, 0);
    ASSERT_NE(holder, nullptr);
    // Reading through a reference gives the value of its target's single item, here 42 from object
    // 1.
    EXPECT_EQ(holder->FindKey("/R1")->GetNumber(), 42.0);
    EXPECT_EQ(holder->FindKey("/R2")->GetName(), "/Name");
    EXPECT_NE(print::AsPdfArray(holder->FindKey("/R3")), nullptr);
    EXPECT_NE(print::AsPdfDictionary(holder->FindKey("/R4")), nullptr);
    EXPECT_EQ(print::AsPdfDictionary(holder->FindKey("/R5")), nullptr) << "a stream has two items";
    // Object 9 was never added. FindKey still returns the reference itself, which reads as 0 and
    // as an empty name, so a dangling reference needs no null check here.
    EXPECT_EQ(holder->FindKey("/R9")->GetNumber(), 0.0);
    EXPECT_EQ(holder->FindKey("/R9")->GetName(), "");
}

// The two lists run in parallel: offsets[i] is where the object of entry numbers[i] begins.
struct XrefResult {
    int16_t result = 0;
    std::vector<int32_t> numbers;
    std::vector<int64_t> offsets;
    int32_t root = 0;
    int32_t rootGeneration = 0;
};

// A new reader for each call keeps one file's entries from reaching the next result.
XrefResult ReadXref(const std::string& bytes) {
    ParsedFile file(bytes);
    PdfReader reader;
    XrefResult xref;
    xref.result =
        reader.ReadPdfXref(file.File(), xref.numbers, xref.offsets, xref.root, xref.rootGeneration);
    return xref;
}

TEST(PdfXref, ReadsTheTableAndTheRoot) {
    std::string pdf = print_test::BuildPdf({"<< /Type /Catalog >>", "7", "(x)"});
    XrefResult xref = ReadXref(pdf);
    EXPECT_EQ(xref.result, 0);
    // Bodies given to BuildPdf are numbered from 1, and the free entry 0 at the head of the table
    // is not listed.
    EXPECT_EQ(xref.numbers, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(xref.offsets.size(), 3u);
    EXPECT_EQ(xref.offsets[0], static_cast<int64_t>(pdf.find("1 0 obj")));
    EXPECT_EQ(xref.root, 1);
}

TEST(PdfXref, WithoutStartxrefNothingIsListed) {
    XrefResult xref = ReadXref("1 0 obj 5 endobj\n");
    // A missing startxref is not an error: the result is 0, and only the empty lists tell that
    // nothing was found.
    EXPECT_EQ(xref.result, 0);
    EXPECT_TRUE(xref.offsets.empty());
}

TEST(PdfXref, EncryptedTrailersAreRefused) {
    // The extra text goes into the trailer. Object 9 does not exist, so the key alone is enough
    // for the refusal.
    XrefResult xref = ReadXref(print_test::BuildPdf({"<< /Type /Catalog >>"}, "/Encrypt 9 0 R"));
    EXPECT_EQ(xref.result, print::PdfXrefEncrypted);
}

// Writes an offset in the ten digits of a cross-reference entry, 345 as "0000000345". The value
// may have ten digits at most, since with more the unsigned subtraction would wrap around.
std::string Padded(size_t value) {
    std::string number = std::to_string(value);
    return std::string(10 - number.size(), '0') + number;
}

TEST(PdfXref, NewerSectionsComeFirstAndPrevLoopsEnd) {
    // The older trailer's /Prev 0 ends the chain; it is overwritten below to close a loop.
    std::string pdf = print_test::BuildPdf({"<< /Type /Catalog >>", "(old)"}, "/Prev 0000000000");
    size_t firstXref = pdf.find("xref\n0 ");
    // Each offset is the size of the text just before its target is appended, so the order of
    // these steps matters.
    size_t update = pdf.size();
    pdf += "2 0 obj (new) endobj\n";
    size_t secondXref = pdf.size();
    pdf += "xref\n2 1\n" + Padded(update) + " 00000 n \n" +
           "trailer\n<< /Size 3 /Root 1 0 R /Prev " + std::to_string(firstXref) +
           " >>\nstartxref\n" + std::to_string(secondXref) + "\n%%EOF\n";
    XrefResult xref = ReadXref(pdf);
    EXPECT_EQ(xref.result, 0);
    // The update's entry for object 2 comes before the older section's entries for 1 and 2.
    // Whoever takes the first match for a number therefore gets the newest object.
    EXPECT_EQ(xref.numbers, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(xref.offsets[0], static_cast<int64_t>(update));

    // Ten digits replace ten digits, so no recorded offset moves. The older trailer now points
    // back to the update, which closes the loop.
    pdf.replace(pdf.find("/Prev 0000000000") + 6, 10, Padded(secondXref));
    XrefResult loop = ReadXref(pdf);
    EXPECT_EQ(loop.result, 0);
    EXPECT_EQ(loop.numbers, (std::vector<int32_t>{2, 1, 2})) << "each section is read once";
}

TEST(PdfXref, RepairFindsObjectLinesAndTheRoot) {
    std::string pdf = print_test::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "(second)"});
    // Point startxref into the middle of the first object.
    size_t start = pdf.rfind("startxref\n") + 10;
    // The new number may be shorter than the old one, but it stands behind the objects and the
    // table, so their offsets stay right.
    pdf.replace(start, pdf.find('\n', start) - start, "12");
    pdf += "3 0 obj << /Inline 1 >> endobj\n"; // header and dictionary on one line
    XrefResult xref = ReadXref(pdf);
    EXPECT_EQ(xref.result, 0);
    ASSERT_EQ(xref.offsets.size(), 2u) << "a line holding its dictionary is not an object line";
    // Entries found by the repair are numbered by their place in the list, 0 and 1, although the
    // file calls these objects 1 and 2.
    EXPECT_EQ(xref.numbers, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(xref.root, 1) << "the catalog stands in for the lost trailer";
}

TEST(PdfXref, RepairTakesTheRootOfACrossReferenceStream) {
    // The first line takes 9 bytes, so startxref 9 leads to object 1, a plain dictionary and no
    // cross-reference section. There is no trailer keyword either.
    std::string pdf = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
                      "5 0 obj\n<< /Type /XRef /Root 1 0 R /Size 6 >>\nendobj\n"
                      "startxref\n9\n%%EOF\n";
    XrefResult xref = ReadXref(pdf);
    EXPECT_EQ(xref.result, 0);
    EXPECT_EQ(xref.root, 1);
}

TEST(PdfXref, RepairWithoutObjectsFails) {
    // Offset 3 falls inside the first word and no object line exists, so the repair has nothing to
    // list. Unlike a file without startxref, this one gets an error code.
    XrefResult xref = ReadXref("garbage\nstartxref\n3\n%%EOF\n");
    EXPECT_EQ(xref.result, print::PdfXrefNothingFound);
}

} // namespace
