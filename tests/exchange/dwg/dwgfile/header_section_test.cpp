/*
 * Writes the DWG header variables section from one database and reads it back into another, for
 * R13, R14 and R2000, then compares the variables that arrive. WriteAndRead carries this path: the
 * save produces the bytes and the section locators, and the load needs those locators and the
 * version text before it can start. The tests cover the defaults of an empty store, the values
 * packed into Flags, the cases where the writer departs from what is stored, and damaged or
 * shortened input.
 */
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgHeaderVars;
using dwg::DwgVersion;
using dwg_test::BytesFile;
using dwg_test::SavedBytes;

namespace {

constexpr int Before = 11; // the section does not start the file

// The section written from the store of database, read into a fresh store.
struct RoundTrip {
    std::vector<uint8_t> bytes;
    CDwgDatabase read;
    // Starts as a failure, so a trip that never reached the load cannot pass for a successful one.
    int result = -1;
};

// The written database is changed too: after the save its locators hold the offset and size of the
// section, which the tests read afterwards. Copying them before the save would leave the reader
// without a section to find.
void WriteAndRead(CDwgDatabase& written, DwgVersion version, RoundTrip& trip) {
    trip.bytes = SavedBytes(
        version, [&](CDwgBitWriter& w) { return written.SaveDWGDwghedder(w); }, Before);
    // No file header is read here, so the version that the reader checks has to be set by hand.
    trip.read.versionText = dwg::DwgVersionText(version);
    trip.read.locatorSeeker = written.locatorSeeker;
    trip.read.locatorSize = written.locatorSize;
    const BytesFile file(trip.bytes);
    trip.result = trip.read.loadDWGHedder(file.Get());
}

// Tells an absent variable from one that is present with a default value, which the value getters
// alone cannot do.
bool Has(const CDwgHeaderVars& store, const char* name) {
    return store.Find(name) != nullptr;
}

// The getters are passed -9, which none of the checks expects, so a variable that is missing
// cannot be mistaken for a correct default.
TEST(DwgHeaderSection, EmptyStoreGivesACompleteSectionOfDefaults) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000}) {
        CDwgDatabase written;
        RoundTrip trip;
        WriteAndRead(written, version, trip);
        ASSERT_EQ(trip.result, 0);
        const CDwgHeaderVars& store = trip.read.headerVars;
        const bool r2000 = version == DwgVersion::R2000;

        const int32_t size = written.locatorSize[dwg::DwgLocatorHeader];
        EXPECT_EQ(written.locatorSeeker[dwg::DwgLocatorHeader], Before);
        // An assertion that stops the test, because the reads below index into the section by its
        // size.
        ASSERT_EQ(trip.bytes.size(), static_cast<size_t>(Before + size));
        const uint8_t* section = trip.bytes.data() + Before;
        // The length field leaves out 38 bytes: the 16-byte start sentinel, the 4-byte length
        // itself, the 2-byte CRC and the 16-byte end sentinel. A section of 500 bytes stores 462.
        EXPECT_EQ(static_cast<int32_t>(platform::LoadLe32(section + 16)), size - 38);
        // The CRC covers the length field and the data but neither sentinel. In a section of 500
        // bytes it runs over 466 bytes, from offset 16 to 481, and is stored at 482.
        EXPECT_EQ(platform::LoadLe16(section + size - 18),
                  dwg::DwgCrc16(dwg::DwgCrcSeedSection,
                                std::span(section + 16, static_cast<size_t>(size - 34))));

        EXPECT_EQ(store.GetHeaderShort("DIMASO", -9), 1);
        EXPECT_EQ(store.GetHeaderShort("TREEDEPTH", -9), 3020);
        EXPECT_EQ(store.GetHeaderShort("CECOLOR", -9), 256);
        EXPECT_EQ(store.GetHeaderReal("LTSCALE", -9), 1.0);
        EXPECT_EQ(store.GetHeaderReal("DIMTXT", -9), r2000 ? 2.5 : 0.18);
        EXPECT_EQ(store.GetHeaderReal("EXTMIN _1", -9), 1e20);
        // A point is kept as separate reals, each with its own group code. The first carries the
        // variable's name and the third carries NONE.
        EXPECT_EQ(store.Find("EXTMIN _1")->tags, "G:10,N:EXTMIN");
        EXPECT_EQ(store.Find("EXTMIN _3")->tags, "G:30,N:NONE");
        EXPECT_FALSE(Has(store, "LIMMIN _3")) << "a 2RD point has two coordinates";
        EXPECT_EQ(store.Find("MENU")->text, ".");
        EXPECT_EQ(store.Find("UNKNOWN5")->text, "m");
        EXPECT_EQ(store.GetHeaderLong("TDCREATE(DATE)", -9), 2454390);
        // The reader also stores a combined value, the day number plus the milliseconds as a
        // fraction of a day, here about 2454390.27.
        EXPECT_EQ(store.GetHeaderReal("TDCREATE", -9),
                  2454390 + dwg::DwgMillisecondsToDays(23298937));
        EXPECT_EQ(store.Find("Handle")->tags, "H:,NOOUT");
        EXPECT_EQ(store.GetHeaderShort("Handle", -9), 5) << "written with code 5";
        EXPECT_EQ(store.GetHeaderShort("CLAYER", -9), 0);
        EXPECT_EQ(store.Find("CLAYER")->tags, "G:8,H:");
        EXPECT_EQ(store.Find("HANDSEED")->text, "");
        // These four checks run for every version and compare both ways, so a variable that turns
        // up in a version that should lack it fails just like a missing one.
        EXPECT_EQ(Has(store, "SAVEIMAGES"), version == DwgVersion::R13);
        EXPECT_EQ(Has(store, "PROXYGRAPHICS"), version != DwgVersion::R13);
        EXPECT_EQ(Has(store, "BLIPMODE"), !r2000);
        EXPECT_EQ(Has(store, "Flags"), r2000);
        if (r2000) {
            EXPECT_EQ(store.GetHeaderShort("PROXYGRAPHICS", -9), 1);
            EXPECT_FALSE(Has(store, "CPSNID"));
            const std::string fingerprint = store.Find("FINGERPRINTGUID")->text;
            // A GUID in braces has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all.
            EXPECT_EQ(fingerprint.size(), 38u);
            EXPECT_NE(fingerprint, store.Find("VERSIONGUID")->text);
        }
    }
}

// One stored number comes back both whole and as eight separate variables. A change to the
// writer's default for any of them changes the number as well, so both expectations must move
// together.
TEST(DwgHeaderSection, FlagsGiveTheirEightValues) {
    CDwgDatabase written;
    RoundTrip trip;
    WriteAndRead(written, DwgVersion::R2000, trip);
    const CDwgHeaderVars& store = trip.read.headerVars;
    EXPECT_EQ(store.GetHeaderLong("Flags", -9), 10781);
    const std::pair<const char*, int> expected[] = {
        {"CELWEIGHT", -1}, {"ENDCAPS", 0},  {"JOINSTYLE", 0},  {"LWDISPLAY", 0},
        {"XEDIT", 1},      {"EXTNAMES", 1}, {"PSTYLEMODE", 1}, {"OLESTARTUP", 0},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(store.GetHeaderShort(name, -9), value) << name;
    }
}

TEST(DwgHeaderSection, StoredValuesAndTheWritersExceptions) {
    // The fill function prepares the store before the save; the check sees only the store that was
    // read back.
    struct Case {
        const char* name;
        DwgVersion version;
        std::function<void(CDwgDatabase&)> fill;
        std::function<void(const CDwgHeaderVars&)> check;
    };
    // Several cases store a value that must not come back unchanged. DIMFIT 5 survives in R14 but
    // becomes 3 in R2000. The DIMALTD case stores -1, which in one byte is 0xFF and must return as
    // -1, not 255.
    const Case cases[] = {
        {"date of noon", DwgVersion::R14,
         [](CDwgDatabase& d) {
             d.headerVars.AddLong("TDCREATE(DATE)", 2454390, "NOOUT");
             // 43200000 is half of the 86400000 milliseconds in a day, so the combined TDCREATE
             // must end in .5. It is never stored here; the reader derives it.
             d.headerVars.AddLong("TDCREATE(TIME)", 43200000, "NOOUT");
         },
         [](const CDwgHeaderVars& s) {
             EXPECT_EQ(s.GetHeaderLong("TDCREATE(TIME)", 0), 43200000);
             EXPECT_EQ(s.GetHeaderReal("TDCREATE", 0), 2454390.5);
         }},
        {"byte field sign-extended", DwgVersion::R14,
         [](CDwgDatabase& d) { d.headerVars.AddShort("DIMALTD", -1); },
         [](const CDwgHeaderVars& s) { EXPECT_EQ(s.GetHeaderShort("DIMALTD", 0), -1); }},
        {"R14 DIMFIT as stored", DwgVersion::R14,
         [](CDwgDatabase& d) { d.headerVars.AddShort("DIMFIT", 5); },
         [](const CDwgHeaderVars& s) { EXPECT_EQ(s.GetHeaderShort("DIMFIT", 0), 5); }},
        {"R2000 DIMFIT at most 3", DwgVersion::R2000,
         [](CDwgDatabase& d) { d.headerVars.AddShort("DIMFIT", 5); },
         [](const CDwgHeaderVars& s) { EXPECT_EQ(s.GetHeaderShort("DIMFIT", 0), 3); }},
        {"plot style by handle", DwgVersion::R2000,
         [](CDwgDatabase& d) {
             // CEPSNTYPE decides whether the CPSNID handle is part of the section: with 3 it is
             // written and read back.
             d.headerVars.AddShort("CEPSNTYPE", 3);
             d.headerVars.AddShort("CPSNID", 5, "G:390,H:2A");
             d.headerVars.AddText("FINGERPRINTGUID", "{A}");
         },
         [](const CDwgHeaderVars& s) {
             // The assertion leaves only this lambda, before the lines below would dereference a
             // null entry.
             ASSERT_NE(s.Find("CPSNID"), nullptr);
             EXPECT_EQ(s.Find("CPSNID")->tags, "G:390,H:2A");
             EXPECT_EQ(s.Find("FINGERPRINTGUID")->text, "{A}");
         }},
        {"plot style by layer", DwgVersion::R2000,
         [](CDwgDatabase& d) {
             // The same handle is stored as in the case before, but with type 1 it must not come
             // back, while the fingerprint text still must.
             d.headerVars.AddShort("CEPSNTYPE", 1);
             d.headerVars.AddShort("CPSNID", 5, "G:390,H:2A");
             d.headerVars.AddText("FINGERPRINTGUID", "{A}");
         },
         [](const CDwgHeaderVars& s) {
             EXPECT_EQ(s.Find("CPSNID"), nullptr);
             EXPECT_EQ(s.Find("FINGERPRINTGUID")->text, "{A}");
         }},
        {"linetype scale from the sheet", DwgVersion::R13,
         [](CDwgDatabase& d) {
             // The two values differ on purpose of the check: 2.5 coming back proves that the
             // sheet header at byte 654 wins over the stored LTSCALE. The next case puts 0 there
             // and expects 1.0.
             d.headerVars.AddReal("LTSCALE", 7.0);
             platform::StoreLeDouble(d.sheetHeader.data() + 654, 2.5);
         },
         [](const CDwgHeaderVars& s) { EXPECT_EQ(s.GetHeaderReal("LTSCALE", 0), 2.5); }},
        {"linetype scale 0 as 1", DwgVersion::R13,
         [](CDwgDatabase& d) { platform::StoreLeDouble(d.sheetHeader.data() + 654, 0.0); },
         [](const CDwgHeaderVars& s) { EXPECT_EQ(s.GetHeaderReal("LTSCALE", 0), 1.0); }},
        {"unknown texts written as their defaults", DwgVersion::R14,
         [](CDwgDatabase& d) {
             d.headerVars.AddText("UNKNOWN5", "read", "UNKNOWN");
             d.headerVars.AddText("UNKNOWN6", "read", "UNKNOWN");
         },
         [](const CDwgHeaderVars& s) {
             EXPECT_EQ(s.Find("UNKNOWN5")->text, "m");
             EXPECT_EQ(s.Find("UNKNOWN6")->text, "");
         }},
        {"own handle with code 5", DwgVersion::R14,
         [](CDwgDatabase& d) { d.headerVars.AddShort("Handle", 0, "H:0AFF,NOOUT"); },
         [](const CDwgHeaderVars& s) {
             // The stored code 0 is replaced by 5, while the handle digits keep even their leading
             // zero.
             EXPECT_EQ(s.GetHeaderShort("Handle", 0), 5);
             EXPECT_EQ(s.Find("Handle")->tags, "H:0AFF,NOOUT");
         }},
        {"handle seed as tag and text", DwgVersion::R14,
         [](CDwgDatabase& d) { d.headerVars.AddShort("HANDSEED ORG", 0, "G:5,H:1234"); },
         [](const CDwgHeaderVars& s) {
             // Only HANDSEED ORG was filled; the reader makes both entries from the one handle, as
             // a tag and as plain text.
             EXPECT_EQ(s.Find("HANDSEED ORG")->tags, "G:5,H:1234");
             EXPECT_EQ(s.Find("HANDSEED")->text, "1234");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDwgDatabase written;
        c.fill(written);
        RoundTrip trip;
        WriteAndRead(written, c.version, trip);
        // A failed load ends the whole test, so the cases after it do not run; the trace names the
        // one that failed.
        ASSERT_EQ(trip.result, 0);
        c.check(trip.read.headerVars);
    }
}

TEST(DwgHeaderSection, ReaderRefusesOtherVersionsAndIgnoresSentinelsAndCrc) {
    CDwgDatabase written;
    RoundTrip trip;
    WriteAndRead(written, DwgVersion::R14, trip);
    ASSERT_EQ(trip.result, 0);

    CDwgDatabase newer;
    newer.versionText = "AC1018";
    // The locators and bytes are the ones that just loaded successfully, which leaves the version
    // as the only reason for the refusal.
    newer.locatorSeeker = written.locatorSeeker;
    newer.locatorSize = written.locatorSize;
    const BytesFile file(trip.bytes);
    EXPECT_EQ(newer.loadDWGHedder(file.Get()), -1);
    EXPECT_EQ(newer.headerVars.GetCount(), 0) << "nothing read before the version was refused";

    auto damaged = trip.bytes;
    // XOR with 0xFF flips every bit, so each damaged byte is sure to differ from the original.
    damaged[Before] ^= 0xFF;              // start sentinel
    damaged[damaged.size() - 1] ^= 0xFF;  // end sentinel
    // The section ends the buffer, so the 2-byte CRC sits just before the last 16 bytes and its
    // first byte is 18 from the end.
    damaged[damaged.size() - 18] ^= 0xFF; // CRC
    CDwgDatabase read;
    read.versionText = "AC1014";
    read.locatorSeeker = written.locatorSeeker;
    read.locatorSize = written.locatorSize;
    const BytesFile damagedFile(damaged);
    EXPECT_EQ(read.loadDWGHedder(damagedFile.Get()), 0);

    auto cut = trip.bytes;
    cut.resize(cut.size() / 2);
    CDwgDatabase partial;
    partial.versionText = "AC1014";
    partial.locatorSeeker[0] = Before;
    // The size is reduced to match the cut, so the locator stays within the buffer and the failure
    // comes from the fields running out.
    partial.locatorSize[0] = static_cast<int32_t>(cut.size() - Before);
    const BytesFile cutFile(cut);
    EXPECT_EQ(partial.loadDWGHedder(cutFile.Get()), -1);
    // Unlike a refused version, a section that ends early returns -1 with the store partly filled,
    // so callers cannot take -1 to mean an empty store.
    EXPECT_GT(partial.headerVars.GetCount(), 0) << "the fields before the end stay";
}

} // namespace
