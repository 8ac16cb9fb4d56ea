/*
 * Checks how custom machine records are kept in the profile. One section lists the record names as
 * Name0, Name1 and so on, and each record has a section of its own, named after it, with its
 * values as text. The tests write records and read them back, look at the stored text itself, and
 * prepare incomplete entries to see which defaults a read fills in. Each test sets up a
 * ScopedProfile first, because the functions under test reach the profile without being handed it.
 */
#include "cam/custom_cam_model.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/cam/scoped_profile.h"

namespace cam {
namespace {

// The fractions used here, such as 1.25 and -0.125, are exact in binary and need no more than six
// decimals. They survive the text form unchanged, so the tests can compare them for equality.
CustomCamModel SampleRecord() {
    CustomCamModel r;
    r.name = "BASE";
    r.modelNo = -1;
    r.modelName = "TLQ-220";
    r.outPort = "COM1:9600,8,n,1,p";
    r.offsetX = 1.5;
    r.offsetY = -2;
    r.penSpeed = 12;
    r.downSpeed = 4;
    r.upPoint = 10;
    r.upPointUe = 100;
    r.upPointSita = 1.25;
    r.downPich = 1;
    r.fileout = 1;
    // Only entries 1 to 8 of the 13 are filled; entry 0 and those from 9 on keep their initial
    // values.
    for (size_t pen = 1; pen <= 8; ++pen) {
        r.outPenNo[pen] = 2.5;
        r.pSpeedPenNo[pen] = 12;
        r.zSpeedPenNo[pen] = 4;
        r.spinRpmPenNo[pen] = 30000;
        r.toolNo[pen] = 1;
        r.cutPitch[pen] = 2.5;
    }
    r.startDepth[12] = -0.125;
    r.customInitCom = "G90";
    r.spinRpm = 12000;
    r.calcFlg = 1;
    r.calcSec = 95.5;
    r.spinFlag = 1;
    r.anaPai = 10;
    r.kakouSpUp = 3;
    return r;
}

// The checks do not stop at the first difference, so one failing run names each compared field
// that differs.
void ExpectSame(const CustomCamModel& a, const CustomCamModel& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.modelNo, b.modelNo);
    EXPECT_EQ(a.modelName, b.modelName);
    EXPECT_EQ(a.outPort, b.outPort);
    EXPECT_EQ(a.offsetX, b.offsetX);
    EXPECT_EQ(a.offsetY, b.offsetY);
    EXPECT_EQ(a.penSpeed, b.penSpeed);
    EXPECT_EQ(a.downSpeed, b.downSpeed);
    EXPECT_EQ(a.upPoint, b.upPoint);
    EXPECT_EQ(a.upPointUe, b.upPointUe);
    EXPECT_EQ(a.upPointSita, b.upPointSita);
    EXPECT_EQ(a.fileout, b.fileout);
    EXPECT_EQ(a.outPenNo, b.outPenNo);
    EXPECT_EQ(a.spinRpmPenNo, b.spinRpmPenNo);
    EXPECT_EQ(a.toolNo, b.toolNo);
    EXPECT_EQ(a.startDepth, b.startDepth);
    EXPECT_EQ(a.cutPitch, b.cutPitch);
    EXPECT_EQ(a.customInitCom, b.customInitCom);
    EXPECT_EQ(a.spinRpm, b.spinRpm);
    EXPECT_EQ(a.calcFlg, b.calcFlg);
    EXPECT_EQ(a.calcSec, b.calcSec);
    EXPECT_EQ(a.spinFlag, b.spinFlag);
    EXPECT_EQ(a.anaPai, b.anaPai);
    EXPECT_EQ(a.kakouSpUp, b.kakouSpUp);
}

TEST(CustomCamModel, WrittenRecordReadsBack) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    const CustomCamModel written = SampleRecord();
    ASSERT_TRUE(WriteCustomCamModel(0, written));
    // The list entry and all the values of the record reach the file in a single write.
    EXPECT_EQ(profile.File().WriteCount(), 1u);
    CustomCamModel read;
    ASSERT_TRUE(ReadCustomCamModel(0, read));
    ExpectSame(read, written);
    EXPECT_EQ(CountCustomCamModels(), 1);
}

TEST(CustomCamModel, ValuesAreStoredInTheirTextForms) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    ASSERT_TRUE(WriteCustomCamModel(0, SampleRecord()));
    // The odd default tells a key that is absent from one stored with empty text.
    auto stored = [](const char* key) {
        return platform::ProfileGetText("CustomModelCAM.BASE", key, "<missing>", 1024);
    };
    EXPECT_EQ(platform::ProfileGetText("CustomModelsCAM", "Name0", "", 256), "BASE");
    EXPECT_EQ(stored("Name"), "BASE");
    EXPECT_EQ(stored("ModelNo"), "-1");
    EXPECT_EQ(stored("Offset"), "1.500000,-2.000000");
    EXPECT_EQ(stored("UpPointSita"), "1.250000");
    // All 13 entries are stored, zeros included, because an entry is known only by its place in
    // the list; the value set at index 12 comes last.
    EXPECT_EQ(stored("StartDepth"), "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                                    "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                                    "-0.125000");
    EXPECT_EQ(stored("CalcSec"), "95.500000");
}

TEST(CustomCamModel, MissingValuesTakeTheirReadDefaults) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "Name0", "BARE"));
    // An empty item reads as 0 and does not shift the items after it, and the entries past the end
    // are 0 too: 1.5, 0, 2 and then zeros.
    ASSERT_TRUE(platform::ProfilePutText("CustomModelCAM.BARE", "CutPitch", "1.5,,2"));
    ASSERT_TRUE(platform::ProfilePutText("CustomModelCAM.BARE", "Offset", "7.25"));
    // The read starts from a filled record, so a field the function failed to reset would show its
    // old value, such as 12000 for spinRpm instead of the default 8000.
    CustomCamModel read = SampleRecord();
    ASSERT_TRUE(ReadCustomCamModel(0, read));
    EXPECT_EQ(read.name, "BARE");
    EXPECT_EQ(read.modelNo, 0);
    EXPECT_EQ(read.modelName, "");
    EXPECT_EQ(read.spinRpm, 8000);
    EXPECT_EQ(read.anaPai, 10);
    EXPECT_EQ(read.offsetX, 7.25);
    EXPECT_EQ(read.offsetY, 0);
    EXPECT_EQ(read.toolNo, (PenTable{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(read.outPenNo, PenTable{});
    EXPECT_EQ(read.cutPitch, (PenTable{1.5, 0, 2}));
}

TEST(CustomCamModel, ListEndsAtTheFirstEmptyEntry) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    EXPECT_EQ(CountCustomCamModels(), 0);
    CustomCamModel record = SampleRecord();
    EXPECT_FALSE(ReadCustomCamModel(0, record));
    // A failed read clears the name but leaves the other fields as they were, so a caller must go
    // by the return value.
    EXPECT_EQ(record.name, "");
    EXPECT_EQ(record.modelName, "TLQ-220");

    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "Name0", "A"));
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "Name1", "B"));
    // Name2 is missing, so counting stops after A and B and the entry D is not reached.
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "Name3", "D"));
    EXPECT_EQ(CountCustomCamModels(), 2);
}

TEST(CustomCamModel, EmptyOrUnstorableNamesWriteNothing) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    for (const char* name : {"", "line\nbreak"}) {
        CustomCamModel record = SampleRecord();
        record.name = name;
        EXPECT_FALSE(WriteCustomCamModel(0, record)) << name;
    }
    // The name is refused before anything is written, so the file is not touched at all.
    EXPECT_EQ(profile.File().WriteCount(), 0u);
    EXPECT_EQ(CountCustomCamModels(), 0);
}

TEST(CustomCamModel, PrinterDriversFollowTheModel) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    // A model matches when the known text occurs anywhere in its name, as in "Big TLQ-220 S".
    // "VKT-710" gets no driver because the text looked for includes the final A.
    const struct {
        const char* model;
        const char* driver;
    } cases[] = {
        {"TLQ-220", "Varnel TLQ-220"},  {"Big TLQ-220 S", "Varnel TLQ-220"},
        {"VKT-710A", "Varnel VKT-710"}, {"VKT-710", ""},
        {"G-code NC mill", ""},
    };
    for (const auto& c : cases) {
        // An old value is put in before each case, so the empty second driver has to come from the
        // call and not from an unused profile.
        ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "PrintDirverName2", "old"));
        ASSERT_TRUE(SetModelPrinterDrivers(c.model));
        EXPECT_EQ(GetModelPrinterDriver(false), c.driver) << c.model;
        EXPECT_EQ(GetModelPrinterDriver(true), "") << c.model;
    }
}

} // namespace
} // namespace cam
