// Dimension styles: the metric defaults, the R13/R14 and R2000 orders of the DWG record, the DXF
// groups (the handle in 105, the arrow blocks in 5 to 7) and the matching of arrow-block names
// and handles.

#include "exchange/dwg/objects/dim_style.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/table_controls.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgDimStyleTableRecord;
using dwg::DwgVersion;
using dwg_test::Decode;
using dwg_test::Handle;
using dwg_test::WriteRef;

namespace {

// Feeds dimension style records to the reader as DWG bit streams and as DXF group lists, then
// compares the resulting fields. Two builder functions write the R14 and R2000 layouts by hand
// with distinct values, and Decode fills a fresh record from them, so a field the version lacks
// still shows its constructed default. The DXF tests run inside DimTables, a database with a style
// control object at handle 0x0A. ArrowBlocks extends that with a block record and a style, on
// which ResolveArrowBlocks matches names to handles. The constants here name the reference codes
// used both for writing and for checking.
constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;
constexpr int Hard = dwg::HandleCodeHardPointer;

// Other tests lean on these defaults: dimLunit 2 and dimDsep 46 must survive an R14 read, dimUnit
// 2 an R2000 read, and dimLwe -2 a cut record. Changing a default means changing those checks too.
TEST(DimStyleDefaults, ANewRecordIsAMetricStyle) {
    const CDwgDimStyleTableRecord s;
    EXPECT_EQ(s.typeNumber, dwg::DwgTypeDimStyle);
    // The loop over a braced list needs one element type, so every pair is spelled out as Real. A
    // failure prints the two numbers but not the field, which has to be found by its value.
    struct Real {
        double value;
        double expected;
    };
    for (const auto& [value, expected] :
         {Real{s.dimScale, 1.0}, Real{s.dimAsz, 2.5}, Real{s.dimExo, 0.625}, Real{s.dimDli, 3.75},
          Real{s.dimExe, 1.25}, Real{s.dimTxt, 2.5}, Real{s.dimCen, 2.5},
          Real{s.dimAltf, 0.03937007874015748}, Real{s.dimLfac, 1.0}, Real{s.dimTfac, 1.0},
          Real{s.dimGap, 0.625}, Real{s.dimRnd, 0.0}, Real{s.dimTsz, 0.0},
          Real{s.dimAltrnd, 0.0}}) {
        EXPECT_EQ(value, expected);
    }
    // Brace initialisation refuses narrowing, so a field widened beyond int16_t would stop this
    // list from compiling.
    struct Short {
        int16_t value;
        int16_t expected;
    };
    for (const auto& [value, expected] :
         {Short{s.dimTofl, 1}, Short{s.dimAltd, 3}, Short{s.dimZin, 8}, Short{s.dimTzin, 8},
          Short{s.dimTolj, 1}, Short{s.dimTad, 1}, Short{s.dimUnit, 2}, Short{s.dimDec, 2},
          Short{s.dimTdec, 2}, Short{s.dimAltu, 2}, Short{s.dimAlttd, 3}, Short{s.dimLunit, 2},
          Short{s.dimDsep, 46}, Short{s.dimLwd, -2}, Short{s.dimLwe, -2}, Short{s.dimTol, 0},
          Short{s.dimFit, 0}, Short{s.dimClrt, 0}, Short{s.styleFlag, 0}}) {
        EXPECT_EQ(value, expected);
    }
    EXPECT_TRUE(s.dimPost.empty() && s.dimBlk.empty() && s.dimBlk2.empty());
    // The references carry their codes from construction on, before any handle has been read into
    // them.
    EXPECT_EQ(s.dimStyleControlRef.GetCode(), Soft);
    EXPECT_EQ(s.dimBlk1Ref.GetCode(), Hard);
}

// Both record builders must call this first. The stream has no field markers, so one bit too many
// or too few here would shift every value that follows.
void WriteHead(CDwgBitWriter& w) {
    w.WriteText("ISO-25");
    w.WriteBit(0);
    w.WriteBitShort(0);
    w.WriteBit(0);
}

// Distinct values in the R13/R14 order: flag i is i % 2, char and short variables count up
// from 10, the reals from 100.5, the texts are "T1" to "T5".
std::vector<uint8_t> R14Record() {
    // The first callback writes the data fields, the second the references. The record's own
    // handle is 0x27.
    return dwg_test::ObjectData(
        dwg::DwgTypeDimStyle, 0x27, DwgVersion::R14,
        [](CDwgBitWriter& w) {
            WriteHead(w);
            for (int i = 0; i < 11; ++i) {
                // Flag 0 (DIMTOL) is 0, flag 1 (DIMLIM) is 1 and flag 10 (DIMSOXD) is 0, so
                // neighbours differ and a shift by one place shows up.
                w.WriteBit(static_cast<int16_t>(i % 2)); // DIMTOL to DIMSOXD
            }
            w.WriteRawChar(10);   // DIMALTD
            w.WriteRawChar(11);   // DIMZIN
            w.WriteBit(1);        // DIMSD1
            w.WriteBit(0);        // DIMSD2
            w.WriteRawChar(12);   // DIMTOLJ
            w.WriteRawChar(13);   // DIMJUST
            // As a signed byte 0xFE is 254 - 256 = -2. A reader that did not extend the sign would
            // return 254 and fail the check for -2.
            w.WriteRawChar(0xFE); // DIMFIT, a signed byte
            w.WriteBit(1);        // DIMUPT
            for (uint8_t c : {14, 15, 16, 17}) {
                w.WriteRawChar(c); // DIMTZIN, DIMALTZ, DIMALTTZ, DIMTAD
            }
            for (int16_t s : {20, 21, 22, 23, 24, 25}) {
                w.WriteBitShort(s); // DIMUNIT to DIMALTTD
            }
            // DIMSCALE at i = 0 gets 100.5, DIMTXT at i = 9 gets 109.5 and DIMGAP at i = 16 gets
            // 116.5. Halves are exact in binary, so the test can compare with plain equality.
            for (int i = 0; i < 17; ++i) {
                w.WriteBitDouble(100.5 + i); // DIMSCALE to DIMGAP
            }
            // T1 ends up in dimPost, T3 in dimBlk and T5 in dimBlk2. This layout carries the arrow
            // blocks as names, where the R2000 one carries references.
            for (const char* text : {"T1", "T2", "T3", "T4", "T5"}) {
                w.WriteText(text);
            }
            for (int16_t s : {1, 2, 3}) {
                w.WriteBitShort(s); // DIMCLRD, DIMCLRE, DIMCLRT
            }
        },
        [](CDwgBitWriter& w) {
            // References are told apart by position, so the two null ones have to be written as
            // well. Without them 0x11 would not be read as the text style.
            WriteRef(w, Soft, 0x0A);
            WriteRef(w, HardOwner, 0);
            WriteRef(w, Hard, 0);
            WriteRef(w, Hard, 0x11);
        });
}

// The checks take the first and last member of most runs, which pins the position of the run as a
// whole. At the end, dimBlkRef has no bytes although dimBlk holds "T3": decoding does not look up
// a block for the name.
TEST(DimStyleDwg, R14RecordReadsMemberByMember) {
    CDwgDimStyleTableRecord s;
    ASSERT_EQ(Decode(s, R14Record(), DwgVersion::R14), 0);
    EXPECT_EQ(s.head.name, "ISO-25");
    EXPECT_EQ(s.dimTol, 0);
    EXPECT_EQ(s.dimLim, 1);
    EXPECT_EQ(s.dimSoxd, 0);
    EXPECT_EQ(s.dimAltd, 10);
    EXPECT_EQ(s.dimZin, 11);
    EXPECT_EQ(s.dimSd1, 1);
    EXPECT_EQ(s.dimTolj, 12);
    EXPECT_EQ(s.dimJust, 13);
    EXPECT_EQ(s.dimFit, -2);
    EXPECT_EQ(s.dimUpt, 1);
    EXPECT_EQ(s.dimTzin, 14);
    EXPECT_EQ(s.dimTad, 17);
    EXPECT_EQ(s.dimUnit, 20);
    EXPECT_EQ(s.dimAlttd, 25);
    EXPECT_EQ(s.dimScale, 100.5);
    EXPECT_EQ(s.dimTxt, 100.5 + 9);
    EXPECT_EQ(s.dimGap, 100.5 + 16);
    EXPECT_EQ(s.dimPost, "T1");
    EXPECT_EQ(s.dimBlk, "T3");
    EXPECT_EQ(s.dimBlk2, "T5");
    EXPECT_EQ(s.dimClrd, 1);
    EXPECT_EQ(s.dimClrt, 3);
    EXPECT_EQ(s.dimTxstyRef.ToUInt64(), 0x11u);
    EXPECT_EQ(s.dimStyleControlRef.ToUInt64(), 0x0Au);
    EXPECT_EQ(s.dimLunit, 2) << "not in R14";
    EXPECT_EQ(s.dimDsep, 46) << "not in R14";
    EXPECT_EQ(s.dimBlkRef.GetByteCount(), 0);
}

// Each group of short values has its own range (30 to 32, 40, 50 to 63, 70 to 73), so a wrong
// result tells which part of the record it was taken from.
std::vector<uint8_t> R2000Record() {
    return dwg_test::ObjectData(
        dwg::DwgTypeDimStyle, 0x27, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            WriteHead(w);
            w.WriteText("<>mm");
            // An empty text still takes up its place in the stream. If it were left out, the first
            // real would be read from the wrong bits.
            w.WriteText("");
            for (double d : {2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0}) {
                w.WriteBitDouble(d); // DIMSCALE to DIMTM
            }
            for (int16_t b : {1, 0, 1, 0, 1, 1}) {
                w.WriteBit(b); // DIMTOL to DIMSE2
            }
            for (int16_t s : {30, 31, 32}) {
                w.WriteBitShort(s); // DIMTAD, DIMZIN, DIMAZIN
            }
            for (double d : {3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5}) {
                w.WriteBitDouble(d); // DIMTXT to DIMALTRND
            }
            w.WriteBit(1);       // DIMALT
            w.WriteBitShort(40); // DIMALTD
            for (int16_t b : {0, 1, 1, 0}) {
                w.WriteBit(b); // DIMTOFL, DIMSAH, DIMTIX, DIMSOXD
            }
            // The values count up from 50, except that the twelfth, DIMDSEP, is 44 instead of 61.
            // Thus DIMADEC, the fourth, is 53, DIMLUNIT, the eleventh, is 60, and DIMJUST, the
            // last, is 63.
            for (int16_t s : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 44, 62, 63}) {
                w.WriteBitShort(s); // DIMCLRD to DIMJUST
            }
            w.WriteBit(1); // DIMSD1
            w.WriteBit(1); // DIMSD2
            for (int16_t s : {70, 71, 72, 73}) {
                w.WriteBitShort(s); // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
            }
            w.WriteBit(1);       // DIMUPT
            // DIMFIT is a bit short here but a raw byte in R14. The values 3, 25 and -1 all differ
            // from the defaults 0, -2 and -2, so a skipped read cannot pass unnoticed.
            w.WriteBitShort(3);  // DIMFIT
            w.WriteBitShort(25); // DIMLWD
            w.WriteBitShort(-1); // DIMLWE
            w.WriteBit(1);       // style flag
        },
        [](CDwgBitWriter& w) {
            WriteRef(w, Soft, 0x0A);
            WriteRef(w, HardOwner, 0);
            WriteRef(w, Hard, 0);
            WriteRef(w, Hard, 0x11);
            // The leader's block comes first: 0x20 goes to dimLdrblkRef, 0x21 to dimBlkRef and
            // 0x23 to dimBlk2Ref.
            for (uint8_t h : {0x20, 0x21, 0x22, 0x23}) {
                WriteRef(w, Hard, h);
            }
        });
}

// This is the reverse of the R14 case: dimBlkRef is filled while dimBlk stays empty, because the
// record holds no arrow names and decoding does not fetch them from the blocks.
TEST(DimStyleDwg, R2000RecordReadsMemberByMember) {
    CDwgDimStyleTableRecord s;
    ASSERT_EQ(Decode(s, R2000Record(), DwgVersion::R2000), 0);
    EXPECT_EQ(s.dimPost, "<>mm");
    EXPECT_EQ(s.dimScale, 2.0);
    EXPECT_EQ(s.dimTm, 10.0);
    EXPECT_EQ(s.dimTol, 1);
    EXPECT_EQ(s.dimSe2, 1);
    EXPECT_EQ(s.dimTad, 30);
    EXPECT_EQ(s.dimZin, 31);
    EXPECT_EQ(s.dimAzin, 32);
    EXPECT_EQ(s.dimTxt, 3.5);
    EXPECT_EQ(s.dimAltrnd, 11.5);
    EXPECT_EQ(s.dimAlt, 1);
    EXPECT_EQ(s.dimAltd, 40);
    EXPECT_EQ(s.dimSah, 1);
    EXPECT_EQ(s.dimClrd, 50);
    EXPECT_EQ(s.dimAdec, 53);
    EXPECT_EQ(s.dimAunit, 58);
    EXPECT_EQ(s.dimLunit, 60);
    EXPECT_EQ(s.dimDsep, 44);
    EXPECT_EQ(s.dimJust, 63);
    EXPECT_EQ(s.dimTolj, 70);
    EXPECT_EQ(s.dimAlttz, 73);
    EXPECT_EQ(s.dimUpt, 1);
    EXPECT_EQ(s.dimFit, 3);
    EXPECT_EQ(s.dimLwd, 25);
    EXPECT_EQ(s.dimLwe, -1);
    EXPECT_EQ(s.styleFlag, 1);
    EXPECT_EQ(s.dimUnit, 2) << "not in R2000";
    EXPECT_TRUE(s.dimBlk.empty());
    EXPECT_EQ(s.dimTxstyRef.ToUInt64(), 0x11u);
    EXPECT_EQ(s.dimLdrblkRef.ToUInt64(), 0x20u);
    EXPECT_EQ(s.dimBlkRef.ToUInt64(), 0x21u);
    EXPECT_EQ(s.dimBlk2Ref.ToUInt64(), 0x23u);
}

// A failed read is not rolled back. dimPost, near the start, already has its new value, while
// dimLwe, near the end, keeps the default -2 and not the -1 that was written. Callers that get -1
// hold a partly filled record.
TEST(DimStyleDwg, ACutRecordFailsAndKeepsWhatWasRead) {
    auto data = R2000Record();
    data.resize(data.size() / 2);
    CDwgDimStyleTableRecord s;
    EXPECT_EQ(Decode(s, data, DwgVersion::R2000), -1);
    EXPECT_EQ(s.dimPost, "<>mm");
    EXPECT_EQ(s.dimLwe, -2);
}

struct DimTables {
    CDwgDatabase database;
    // Borrowed from the database, which owns the object, so it must not be used after the database
    // is gone.
    dwg::CDwgControlObject* control = nullptr;

    DimTables() {
        auto object = std::make_unique<dwg::CDwgDimStyleControl>();
        // The control gets its handle before it is added, and parsed styles are expected to refer
        // back to this value.
        object->ownHandle = Handle(0x0A);
        control = static_cast<dwg::CDwgControlObject*>(database.AddObject(std::move(object)));
    }
    CDwgDimStyleTableRecord* Parse(const dwg_test::DxfGroups& groups) {
        return dwg_test::ParseInto<CDwgDimStyleTableRecord>(database, groups);
    }
};

TEST(DimStyleDxf, Group5IsTheArrowBlockAndGroup105TheHandle) {
    DimTables tables;
    const auto* s = tables.Parse({{2, "ISO-25"},
                                  {5, "_ARCHTICK"},
                                  {6, "_DOT"},
                                  {7, "_OPEN"},
                                  {105, "27"},
                                  {40, "2.5"},
                                  {140, "3.5"},
                                  {77, "0"},
                                  {3, "<> mm"},
                                  {70, "65"},
                                  {340, "11"},
                                  {344, "2F"}});
    EXPECT_EQ(s->head.name, "ISO-25");
    EXPECT_EQ(s->dimBlk, "_ARCHTICK");
    EXPECT_EQ(s->dimBlk1, "_DOT");
    EXPECT_EQ(s->dimBlk2, "_OPEN");
    EXPECT_EQ(s->ownHandle.ToUInt64(), 0x27u);
    EXPECT_EQ(s->dimScale, 2.5);
    EXPECT_EQ(s->dimTxt, 3.5);
    EXPECT_EQ(s->dimTad, 0);
    EXPECT_EQ(s->dimPost, "<> mm");
    EXPECT_EQ(s->head.flag64, 65);
    EXPECT_EQ(s->dimTxstyRef.ToUInt64(), 0x11u);
    EXPECT_EQ(s->dimTxstyRef.GetCode(), Hard);
    EXPECT_EQ(s->dimBlk2Ref.ToUInt64(), 0x2Fu);
    // Parsing also links both ways: the control lists the style's handle, and the style refers to
    // the control. The assertion stops the test before GetAt(0) is dereferenced on an empty list.
    ASSERT_EQ(tables.control->entryCount, 1);
    EXPECT_EQ(tables.control->entries.GetAt(0)->ToUInt64(), 0x27u);
    EXPECT_EQ(s->dimStyleControlRef.ToUInt64(), 0x0Au);
}

// Both groups write the same field, so their order in the file decides. Testing both orders rules
// out a fixed preference for one code.
TEST(DimStyleDxf, TheLaterOf287And289SetsDimfit) {
    DimTables tables;
    EXPECT_EQ(tables.Parse({{287, "3"}, {289, "5"}})->dimFit, 5);
    EXPECT_EQ(tables.Parse({{289, "5"}, {287, "3"}})->dimFit, 3);
}

// A block record "_DOT" (0x30), and the record under test in the same database.
struct ArrowBlocks : DimTables {
    // Owned by the database as well. The style has to be in it, since ResolveArrowBlocks finds
    // blocks through the database the record belongs to.
    CDwgDimStyleTableRecord* style = nullptr;

    ArrowBlocks() {
        auto block = std::make_unique<dwg::CDwgBlockHeader>();
        block->ownHandle = Handle(0x30);
        block->name = "_DOT";
        database.AddObject(std::move(block));
        style = static_cast<CDwgDimStyleTableRecord*>(
            database.AddObject(std::make_unique<CDwgDimStyleTableRecord>()));
    }
};

// The lookup ignores case, but the style keeps its own spelling "_dot" and does not take over the
// block's "_DOT".
TEST(DimStyleArrowBlocks, ANameInAnyCaseGivesTheBlockRecordHandle) {
    ArrowBlocks blocks;
    blocks.style->dimBlk = "_dot";
    blocks.style->ResolveArrowBlocks();
    EXPECT_EQ(blocks.style->dimBlkRef.ToUInt64(), 0x30u);
    EXPECT_EQ(blocks.style->dimBlkRef.GetCode(), Hard);
    EXPECT_EQ(blocks.style->dimBlk, "_dot");
}

TEST(DimStyleArrowBlocks, AHandleGivesTheBlockRecordName) {
    ArrowBlocks blocks;
    blocks.style->dimBlk1Ref = Handle(0x30, Hard);
    blocks.style->ResolveArrowBlocks();
    EXPECT_EQ(blocks.style->dimBlk1, "_DOT");
}

// Here dimBlk names no block, dimBlk1Ref leads to no object, and the dimBlk2 pair is complete but
// contradictory, "_OPEN" beside the handle of "_DOT". A pair with both halves set is left alone
// even then, so resolving never overwrites a given value.
TEST(DimStyleArrowBlocks, WhatNamesNothingAndCompletePairsStayAsTheyAre) {
    ArrowBlocks blocks;
    blocks.style->dimBlk = "_NONE";
    blocks.style->dimBlk1Ref = Handle(0x99, Hard);
    blocks.style->dimBlk2 = "_OPEN";
    blocks.style->dimBlk2Ref = Handle(0x30, Hard);
    blocks.style->ResolveArrowBlocks();
    EXPECT_EQ(blocks.style->dimBlkRef.GetByteCount(), 0);
    EXPECT_TRUE(blocks.style->dimBlk1.empty());
    EXPECT_EQ(blocks.style->dimBlk2, "_OPEN");
    EXPECT_EQ(blocks.style->dimBlk2Ref.ToUInt64(), 0x30u);

    // A record that belongs to no database has nowhere to look, so even a name that exists in
    // blocks stays unresolved and the call has no effect.
    CDwgDimStyleTableRecord outside;
    outside.dimBlk = "_DOT";
    outside.ResolveArrowBlocks();
    EXPECT_EQ(outside.dimBlkRef.GetByteCount(), 0);
}

} // namespace
