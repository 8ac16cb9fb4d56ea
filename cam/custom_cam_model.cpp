/*
 * Stores machine model records in the profile and reads them back. A list section holds the names
 * under numbered keys, and each name leads to a section of its own with the values, so reading
 * goes from index to name to section and writing fills both. Numbers are kept as text, and a
 * reader and a writer class bound to one section do the conversion. The list has no stored length:
 * the first empty name ends it. Two entries of the same name share one section.
 */
#include "cam/custom_cam_model.h"

#include "platform/ini_document.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace cam {
namespace {

constexpr size_t TextBytes = 256;
// A pen table of 13 "%f" values may be longer than a plain text.
constexpr size_t TableTextBytes = 1024;
// All thirteen entries are spelled out because a shorter text would leave the rest at 0. The
// default of the other tables is a single 0.00, which relies on exactly that.
constexpr std::string_view ToolNoDefault = "1,1,1,1,1,1,1,1,1,1,1,1,1";
constexpr std::string_view PenTableDefault = "0.00";

std::string NameKey(int index) {
    return "Name" + std::to_string(index);
}

// The C library's "%f".
std::string RealText(double value) {
    // Six decimals are kept, so 0.12345678 comes back as 0.123457.
    return platform::FormatRealFixed(value, 6);
}

PenTable ParsePenTable(std::string_view text) {
    PenTable table{};
    // "2,5" gives 2, 5 and zeros for the remaining pens; values beyond the table's size are
    // ignored.
    for (double& value : table) {
        const size_t comma = text.find(',');
        value = platform::TextToReal(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            // Without this exit, npos + 1 would wrap to 0, nothing would be removed and the last
            // value would fill the rest of the table.
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return table;
}

std::string FormatPenTable(const PenTable& table) {
    std::string text;
    for (double value : table) {
        text += text.empty() ? "" : ",";
        text += RealText(value);
    }
    return text;
}

// Reads the keys of one record's section.
class RecordReader {
public:
    explicit RecordReader(std::string section) : m_section(std::move(section)) {}

    std::string Text(std::string_view key, std::string_view defaultText = {},
                     size_t size = TextBytes) const {
        return platform::ProfileGetText(m_section, key, defaultText, size);
    }
    int32_t Int(std::string_view key) const { return platform::ProfileGetInt(m_section, key, 0); }
    double Real(std::string_view key, std::string_view defaultText = {}) const {
        return platform::TextToReal(Text(key, defaultText));
    }
    PenTable Table(std::string_view key, std::string_view defaultText = PenTableDefault) const {
        return ParsePenTable(Text(key, defaultText, TableTextBytes));
    }

private:
    std::string m_section;
};

// Writes the keys of one record's section and remembers whether every write succeeded.
class RecordWriter {
public:
    explicit RecordWriter(std::string section) : m_section(std::move(section)) {}

    void Text(std::string_view key, std::string_view text) {
        // The write stands before m_ok: the other way round, one failure would make && skip every
        // later write.
        m_ok = platform::ProfilePutText(m_section, key, text) && m_ok;
    }
    void Int(std::string_view key, int32_t value) { Text(key, std::to_string(value)); }
    void Real(std::string_view key, double value) { Text(key, RealText(value)); }
    void Table(std::string_view key, const PenTable& table) { Text(key, FormatPenTable(table)); }
    bool Ok() const { return m_ok; }

private:
    std::string m_section;
    bool m_ok = true;
};

// Each key here has to match the one in WriteValues, and its kind as well. A missing key gives 0
// for whole numbers; a few values, such as SpinRpm with 8000 and AnaPai with 10, name a default of
// their own. The name is not read, since it came from the list and led to this section.
void ReadValues(const RecordReader& in, CustomCamModel& r) {
    r.modelNo = in.Int("ModelNo");
    r.modelName = in.Text("ModelName");
    r.outPort = in.Text("OutPort");
    const std::string offset = in.Text("Offset");
    const size_t comma = offset.find(',');
    r.offsetX = platform::TextToReal(offset.substr(0, comma));
    // Both offsets share one key: "12.5,3" gives 12.5 and 3, and a text without a comma sets the
    // first and leaves the second at 0.
    r.offsetY = comma == std::string::npos ? 0 : platform::TextToReal(offset.substr(comma + 1));
    r.penSpeed = in.Int("PenSpeed");
    r.downSpeed = in.Int("DownSpeed");
    r.upPoint = in.Real("UpPoint");
    r.upPointUe = in.Real("UpPointUe");
    r.upPointSita = in.Real("UpPointSita");
    r.downPich = in.Real("DownPich");
    r.hokanSw = in.Int("HokanSw");
    r.fileout = in.Int("Fileout");
    r.outPenNo = in.Table("OutPenNo");
    r.pSpeedPenNo = in.Table("PSpeedPenNo");
    r.zSpeedPenNo = in.Table("ZSpeedPenNo");
    r.spinRpmPenNo = in.Table("SpinRpmPenNo");
    r.toolNo = in.Table("ToolNo", ToolNoDefault);
    r.startDepth = in.Table("StartDepth");
    r.cutPitch = in.Table("CutPitch");
    r.customInitCom = in.Text("CustomInitCom");
    r.customEndCom = in.Text("CustomEndCom");
    r.spinRpm = in.Real("SpinRpm", "8000");
    r.anatutuki = in.Int("Anatutuki");
    r.apuroti = in.Int("Apuroti");
    r.supairaru = in.Int("Supairaru");
    r.apl = in.Real("Apl");
    r.spk = in.Real("Spk");
    r.calcFlg = in.Int("CalcFlg");
    r.calcSec = in.Real("CalcSec");
    r.anatutukiFlag = in.Int("AnatutukiFlag");
    r.apurotiFlag = in.Int("ApurotiFlag");
    r.supairaruFlag = in.Int("SupairaruFlag");
    r.taniFlag = in.Int("TaniFlag");
    r.syousaiFlag = in.Int("SyousaiFlag");
    r.spinFlag = in.Int("SpinFlag");
    r.anaPai = in.Real("AnaPai", "10");
    r.siage = in.Int("Siage");
    r.zYuusen = in.Int("ZYuusen");
    r.grpYuusen = in.Int("GrpYuusen");
    r.kakouSpUp = in.Int("KakouSpUp");
}

void WriteValues(RecordWriter& out, const CustomCamModel& r) {
    out.Text("Name", r.name);
    out.Int("ModelNo", r.modelNo);
    out.Text("ModelName", r.modelName);
    out.Text("OutPort", r.outPort);
    out.Text("Offset", RealText(r.offsetX) + "," + RealText(r.offsetY));
    out.Int("PenSpeed", r.penSpeed);
    out.Int("DownSpeed", r.downSpeed);
    out.Real("UpPoint", r.upPoint);
    out.Real("UpPointUe", r.upPointUe);
    out.Real("UpPointSita", r.upPointSita);
    out.Real("DownPich", r.downPich);
    out.Int("HokanSw", r.hokanSw);
    out.Int("Fileout", r.fileout);
    out.Table("OutPenNo", r.outPenNo);
    out.Table("PSpeedPenNo", r.pSpeedPenNo);
    out.Table("ZSpeedPenNo", r.zSpeedPenNo);
    out.Table("SpinRpmPenNo", r.spinRpmPenNo);
    out.Table("ToolNo", r.toolNo);
    out.Table("StartDepth", r.startDepth);
    out.Table("CutPitch", r.cutPitch);
    out.Text("CustomInitCom", r.customInitCom);
    out.Text("CustomEndCom", r.customEndCom);
    out.Real("SpinRpm", r.spinRpm);
    out.Int("Anatutuki", r.anatutuki);
    out.Int("Apuroti", r.apuroti);
    out.Int("Supairaru", r.supairaru);
    out.Real("Apl", r.apl);
    out.Real("Spk", r.spk);
    out.Int("CalcFlg", r.calcFlg);
    out.Real("CalcSec", r.calcSec);
    out.Int("AnatutukiFlag", r.anatutukiFlag);
    out.Int("ApurotiFlag", r.apurotiFlag);
    out.Int("SupairaruFlag", r.supairaruFlag);
    out.Int("TaniFlag", r.taniFlag);
    out.Int("SyousaiFlag", r.syousaiFlag);
    out.Int("SpinFlag", r.spinFlag);
    out.Real("AnaPai", r.anaPai);
    out.Int("Siage", r.siage);
    out.Int("ZYuusen", r.zYuusen);
    out.Int("GrpYuusen", r.grpYuusen);
    out.Int("KakouSpUp", r.kakouSpUp);
}

} // namespace

// Reading, writing and the check before writing all build the section name here; with a changed
// prefix, records already stored would no longer be found.
std::string CustomModelSectionName(std::string_view name) {
    return "CustomModelCAM." + std::string(name);
}

int CountCustomCamModels() {
    int count = 0;
    // Name0, Name1 and Name3 count as 2, because the search stops at the missing Name2.
    while (
        count < MaxCustomCamModels &&
        !platform::ProfileGetText(CustomModelListSection, NameKey(count), "", TextBytes).empty()) {
        ++count;
    }
    return count;
}

bool ReadCustomCamModel(int index, CustomCamModel& record) {
    record.name = platform::ProfileGetText(CustomModelListSection, NameKey(index), "", TextBytes);
    // On failure the record's name has already been emptied, while its other values are still the
    // caller's.
    if (record.name.empty()) {
        return false;
    }
    ReadValues(RecordReader(CustomModelSectionName(record.name)), record);
    return true;
}

// The index should not lie beyond the present count: a gap before it would hide the record from
// CountCustomCamModels.
bool WriteCustomCamModel(int index, const CustomCamModel& record) {
    // An empty name would end the list there; one that cannot name a section would list a record
    // without values.
    if (record.name.empty() || !platform::IsValidIniSection(CustomModelSectionName(record.name))) {
        return false;
    }
    // Opened before the first write and committed after the last. The three results are taken
    // separately, so a failed list entry does not keep the values from being written.
    platform::ProfileWriteBatch batch;
    RecordWriter out(CustomModelSectionName(record.name));
    const bool listed =
        platform::ProfilePutText(CustomModelListSection, NameKey(index), record.name);
    WriteValues(out, record);
    const bool written = batch.Commit();
    return listed && out.Ok() && written;
}

// Looks for the model text anywhere in the name, the first match deciding. A name that matches
// neither stores an empty driver, which replaces one left from an earlier call. The second driver
// is emptied in either case.
bool SetModelPrinterDrivers(std::string_view modelName) {
    std::string_view driver;
    if (modelName.find("TLQ-220") != std::string_view::npos) {
        driver = "Varnel TLQ-220";
    } else if (modelName.find("VKT-710A") != std::string_view::npos) {
        driver = "Varnel VKT-710";
    }
    const bool first = platform::ProfilePutText(CustomModelListSection, "PrintDirverName", driver);
    const bool second = platform::ProfilePutText(CustomModelListSection, "PrintDirverName2", "");
    return first && second;
}

std::string GetModelPrinterDriver(bool second) {
    // The keys must be spelled exactly as SetModelPrinterDrivers writes them.
    return platform::ProfileGetText(CustomModelListSection,
                                    second ? "PrintDirverName2" : "PrintDirverName", "", TextBytes);
}

} // namespace cam
