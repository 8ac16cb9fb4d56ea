#pragma once
// The CAM output's machine choice as the profile keeps it: section "CustomModelsCAM" lists the
// records by name ("Name0", "Name1" ... up to the first empty entry) and each record's values lie
// in section "CustomModelCAM.<name>". The CAM output dialog uses record 0. The same section
// "CustomModelsCAM" holds the printer driver names through which the work file is spooled.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cam {

inline constexpr std::string_view CustomModelListSection = "CustomModelsCAM";
// Counting stops here, so a damaged profile cannot make the list walk endless.
constexpr int MaxCustomCamModels = 1000;
constexpr size_t PenTableSize = 13; // pens 0 to 12

using PenTable = std::array<double, PenTableSize>;

struct CustomCamModel {
    std::string name;
    int32_t modelNo = 0;   // index in the machine list, -1 for the preview
    std::string modelName; // at most 255 bytes
    std::string outPort;   // at most 255 bytes
    double offsetX = 0;    // origin; stored only
    double offsetY = 0;
    int32_t penSpeed = 0;  // cutting speed, mm/s
    int32_t downSpeed = 0; // plunge speed, mm/s
    double upPoint = 0;    // escape height
    double upPointUe = 0;
    double upPointSita = 0; // tool-up lower position
    double downPich = 0;
    int32_t hokanSw = 0;
    int32_t fileout = 0; // file output on or off
    PenTable outPenNo{};
    PenTable pSpeedPenNo{};
    PenTable zSpeedPenNo{};
    PenTable spinRpmPenNo{};
    PenTable toolNo{};
    PenTable startDepth{};
    PenTable cutPitch{};
    std::string customInitCom;
    std::string customEndCom;
    double spinRpm = 0;
    int32_t anatutuki = 0;
    int32_t apuroti = 0;
    int32_t supairaru = 0;
    double apl = 0;
    double spk = 0;
    int32_t calcFlg = 0; // time calculation of the dialog
    double calcSec = 0;  // last estimated time, seconds
    int32_t anatutukiFlag = 0;
    int32_t apurotiFlag = 0;
    int32_t supairaruFlag = 0;
    int32_t taniFlag = 0;
    int32_t syousaiFlag = 0;
    int32_t spinFlag = 0; // set when the machine's SpinRpm is not 0
    double anaPai = 0;
    int32_t siage = 0;
    int32_t zYuusen = 0;
    int32_t grpYuusen = 0;
    int32_t kakouSpUp = 0;
};

// The section of a record's values.
std::string CustomModelSectionName(std::string_view name);

// The number of records listed, at most MaxCustomCamModels.
int CountCustomCamModels();
// Reads record index; false, with only the name cleared, when its list entry is empty.
bool ReadCustomCamModel(int index, CustomCamModel& record);
// Writes the list entry and every value of the record in one write of the profile; false when
// a value could not be stored, and without writing anything for a name that is empty or cannot
// name a section.
bool WriteCustomCamModel(int index, const CustomCamModel& record);

// The printer driver of the model for the spooler: "PrintDirverName" gets the driver of a TLQ-220
// or VKT-710A (empty for other models), "PrintDirverName2" is cleared.
bool SetModelPrinterDrivers(std::string_view modelName);
std::string GetModelPrinterDriver(bool second);

} // namespace cam
