// The HEADER section of the DXF files the library writes, R13, R14 and R2000: one table of the
// variables in file order, with the versions that carry each and the value written when the
// header store has none, walked by the section writer.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/header_fields.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/polylines.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {
namespace {

// Where a variable's value comes from when it is not simply the store's text or the default.
enum class HeaderValueRule : uint8_t {
    // The default is chosen by version for a single value and by coordinate for a point.
    Store,         // the store's text, else the default
    AcadVer,       // fixed by the version
    AcadMaintVer,  // fixed
    CodePage,      // fixed by the version and the text conversion of the exchange
    StoredShort,   // the store's 16-bit value as an integer group
    LinetypeScale, // the drawing header's linetype scale, not the store
    // A date in the store still wins; the rule only replaces the fixed default text of a row with
    // one worked out at writing time.
    Today,         // the default is today's Julian day
    NewGuid,       // the default is a new GUID
    // Applies to version 0 only; for R14 and R2000 a row with this rule is written exactly as a
    // Store row.
    HandSeed,      // R13 moves the seed past the handles its POLYLINE form of LWPOLYLINEs takes
};

// One variable of the section. The writer puts out the name under group 9 and then one value
// group, or two or three for a point, each ten codes above the last.
struct DxfHeaderRow {
    // The "$" belongs to the file's form of the name only; StoreName drops it before the header
    // store is asked.
    std::string_view variable; // with its "$"
    int code;                  // a point's first coordinate's code
    int coordinates;           // 1; 2 or 3 for a point
    // Bit n stands for version n, where 0 is R13, 1 is R14 and 2 is R2000, the same numbers that
    // index the version tables below.
    uint8_t versions;          // InR13, InR14, InR2000 bits
    // A point's defaults by coordinate; any other variable's by version (R13, R14, R2000).
    std::array<std::string_view, 3> defaults;
    // Decides which branch of WriteValue writes the row, and with it whether the defaults are read
    // at all.
    HeaderValueRule rule;

    // The shift needs a version that is not negative and is less than the width of an unsigned
    // int. Write checks for 0 to 2 before it calls this.
    bool IsIn(int version) const {
        return (versions & (1u << static_cast<unsigned>(version))) != 0;
    }
};

// Repeats the one default in all three slots, so that the lookup by version needs no special case
// for variables whose default is the same everywhere.
constexpr DxfHeaderRow DxfVar(std::string_view variable, int code, uint8_t versions,
                              std::string_view value,
                              HeaderValueRule rule = HeaderValueRule::Store) {
    return {variable, code, 1, versions, {value, value, value}, rule};
}

// All three texts have to be given even when the row leaves a version out. $MEASUREMENT has an
// empty R13 text, which is not used because its version bits exclude R13.
constexpr DxfHeaderRow DxfByVersion(std::string_view variable, int code, uint8_t versions,
                                    std::string_view r13, std::string_view r14,
                                    std::string_view r2000) {
    return {variable, code, 1, versions, {r13, r14, r2000}, HeaderValueRule::Store};
}

// For rows whose rule supplies the value or the default itself, so the default text stays empty.
// That does not mean the store is ignored: StoredShort, Today and NewGuid all ask it first.
constexpr DxfHeaderRow DxfFixed(std::string_view variable, int code, uint8_t versions,
                                HeaderValueRule rule) {
    return DxfVar(variable, code, versions, "", rule);
}

// The three default slots hold x, y and z here, so a point cannot have defaults that differ by
// version. Code 10 is that of x; y and z go out as 20 and 30.
constexpr DxfHeaderRow DxfPoint(std::string_view variable, uint8_t versions, std::string_view x,
                                std::string_view y, std::string_view z) {
    return {variable, 10, 3, versions, {x, y, z}, HeaderValueRule::Store};
}

// The empty third slot is only filler: with two coordinates the writing loop stops before it
// reaches that slot.
constexpr DxfHeaderRow DxfPoint2(std::string_view variable, uint8_t versions, std::string_view x,
                                 std::string_view y) {
    return {variable, 10, 2, versions, {x, y, ""}, HeaderValueRule::Store};
}

// R13 files carry 162 of the variables, R14 files 164 and R2000 files 198.
constexpr auto HeaderRows = std::to_array<DxfHeaderRow>({
    DxfFixed("$ACADVER", 1, InAllVersions, HeaderValueRule::AcadVer),
    DxfFixed("$ACADMAINTVER", 70, InR14R2000, HeaderValueRule::AcadMaintVer),
    DxfFixed("$DWGCODEPAGE", 3, InAllVersions, HeaderValueRule::CodePage),
    DxfPoint("$INSBASE", InAllVersions, "0.0", "0.0", "0.0"),
    DxfPoint("$EXTMIN", InAllVersions, "1.000000E+20", "1.000000E+20", "0.0"),
    DxfPoint("$EXTMAX", InAllVersions, "-1.000000E+20", "-1.000000E+20", "0.0"),
    DxfPoint2("$LIMMIN", InAllVersions, "0.0", "0.0"),
    DxfPoint2("$LIMMAX", InAllVersions, "0.0", "0.0"),
    DxfFixed("$ORTHOMODE", 70, InAllVersions, HeaderValueRule::StoredShort),
    DxfVar("$REGENMODE", 70, InAllVersions, "1"),
    DxfVar("$FILLMODE", 70, InAllVersions, "1"),
    DxfVar("$QTEXTMODE", 70, InAllVersions, "0"),
    DxfVar("$MIRRTEXT", 70, InAllVersions, "1"),
    DxfVar("$DRAGMODE", 70, InR13R14, "2"),
    DxfFixed("$LTSCALE", 40, InAllVersions, HeaderValueRule::LinetypeScale),
    DxfVar("$OSMODE", 70, InR13R14, "0"),
    DxfVar("$ATTMODE", 70, InAllVersions, "1"),
    DxfByVersion("$TEXTSIZE", 40, InAllVersions, "0.2", "0.2", "2.5"),
    DxfByVersion("$TRACEWID", 40, InAllVersions, "0.05", "0.05", "1.0"),
    DxfVar("$TEXTSTYLE", 7, InAllVersions, "Standard"),
    DxfVar("$CLAYER", 8, InAllVersions, "0"),
    DxfVar("$CELTYPE", 6, InAllVersions, "BYLAYER"),
    DxfVar("$CECOLOR", 62, InAllVersions, "256"),
    DxfVar("$CELTSCALE", 40, InAllVersions, "1.0"),
    DxfVar("$DELOBJ", 70, InR13R14, "1"),
    DxfVar("$DISPSILH", 70, InAllVersions, "0"),
    DxfVar("$DIMSCALE", 40, InAllVersions, "1.0"),
    DxfVar("$DIMASZ", 40, InAllVersions, "2.5"),
    DxfVar("$DIMEXO", 40, InAllVersions, "0.625"),
    DxfVar("$DIMDLI", 40, InAllVersions, "3.75"),
    DxfVar("$DIMRND", 40, InAllVersions, "0.0"),
    DxfVar("$DIMDLE", 40, InAllVersions, "0.0"),
    DxfVar("$DIMEXE", 40, InAllVersions, "1.25"),
    DxfVar("$DIMTP", 40, InAllVersions, "0.0"),
    DxfVar("$DIMTM", 40, InAllVersions, "0.0"),
    DxfByVersion("$DIMTXT", 40, InAllVersions, "0.18", "0.18", "2.5"),
    DxfVar("$DIMCEN", 40, InAllVersions, "2.5"),
    DxfVar("$DIMTSZ", 40, InAllVersions, "0.0"),
    DxfVar("$DIMTOL", 70, InAllVersions, "0"),
    DxfVar("$DIMLIM", 70, InAllVersions, "0"),
    DxfByVersion("$DIMTIH", 70, InAllVersions, "1", "1", "0"),
    DxfByVersion("$DIMTOH", 70, InAllVersions, "1", "1", "0"),
    DxfVar("$DIMSE1", 70, InAllVersions, "0"),
    DxfVar("$DIMSE2", 70, InAllVersions, "0"),
    DxfByVersion("$DIMTAD", 70, InAllVersions, "0", "0", "1"),
    DxfByVersion("$DIMZIN", 70, InAllVersions, "0", "0", "8"),
    DxfVar("$DIMBLK", 1, InAllVersions, ""),
    DxfVar("$DIMASO", 70, InAllVersions, "1"),
    DxfVar("$DIMSHO", 70, InAllVersions, "1"),
    DxfVar("$DIMPOST", 1, InAllVersions, ""),
    DxfVar("$DIMAPOST", 1, InAllVersions, ""),
    DxfVar("$DIMALT", 70, InAllVersions, "0"),
    DxfVar("$DIMALTD", 70, InAllVersions, "3"),
    DxfVar("$DIMALTF", 40, InAllVersions, "0.03937007874016"),
    DxfVar("$DIMLFAC", 40, InAllVersions, "1.0"),
    DxfByVersion("$DIMTOFL", 70, InAllVersions, "0", "0", "1"),
    DxfVar("$DIMTVP", 40, InAllVersions, "0.0"),
    DxfVar("$DIMTIX", 70, InAllVersions, "0"),
    DxfVar("$DIMSOXD", 70, InAllVersions, "0"),
    DxfVar("$DIMSAH", 70, InAllVersions, "0"),
    DxfVar("$DIMBLK1", 1, InAllVersions, ""),
    DxfVar("$DIMBLK2", 1, InAllVersions, ""),
    DxfByVersion("$DIMSTYLE", 2, InAllVersions, "STANDARD", "STANDARD", "ISO-25"),
    DxfVar("$DIMCLRD", 70, InAllVersions, "0"),
    DxfVar("$DIMCLRE", 70, InAllVersions, "0"),
    DxfVar("$DIMCLRT", 70, InAllVersions, "0"),
    DxfVar("$DIMTFAC", 40, InAllVersions, "1.0"),
    DxfVar("$DIMGAP", 40, InAllVersions, "0.625"),
    DxfVar("$DIMJUST", 70, InAllVersions, "0"),
    DxfVar("$DIMSD1", 70, InAllVersions, "0"),
    DxfVar("$DIMSD2", 70, InAllVersions, "0"),
    DxfByVersion("$DIMTOLJ", 70, InAllVersions, "1", "1", "0"),
    DxfByVersion("$DIMTZIN", 70, InAllVersions, "0", "0", "8"),
    DxfVar("$DIMALTZ", 70, InAllVersions, "0"),
    DxfVar("$DIMALTTZ", 70, InAllVersions, "0"),
    DxfVar("$DIMFIT", 70, InR13R14, "3"),
    DxfVar("$DIMUPT", 70, InAllVersions, "0"),
    DxfVar("$DIMUNIT", 70, InR13R14, "2"),
    DxfVar("$DIMDEC", 70, InAllVersions, "2"),
    DxfVar("$DIMTDEC", 70, InAllVersions, "2"),
    DxfVar("$DIMALTU", 70, InAllVersions, "2"),
    DxfVar("$DIMALTTD", 70, InAllVersions, "3"),
    DxfVar("$DIMTXSTY", 7, InAllVersions, "Standard"),
    DxfVar("$DIMAUNIT", 70, InAllVersions, "0"),
    DxfVar("$DIMADEC", 70, InR2000, "0"),
    DxfVar("$DIMALTRND", 40, InR2000, "0.0"),
    DxfVar("$DIMAZIN", 70, InR2000, "0"),
    DxfVar("$DIMDSEP", 70, InR2000, "46"),
    DxfVar("$DIMATFIT", 70, InR2000, "3"),
    DxfVar("$DIMFRAC", 70, InR2000, "0"),
    DxfVar("$DIMLDRBLK", 1, InR2000, ""),
    DxfVar("$DIMLUNIT", 70, InR2000, "2"),
    DxfVar("$DIMLWD", 70, InR2000, "-2"),
    DxfVar("$DIMLWE", 70, InR2000, "-2"),
    DxfVar("$DIMTMOVE", 70, InR2000, "0"),
    DxfVar("$LUNITS", 70, InAllVersions, "2"),
    DxfVar("$LUPREC", 70, InAllVersions, "4"),
    DxfVar("$SKETCHINC", 40, InAllVersions, "1.0"),
    DxfByVersion("$FILLETRAD", 40, InAllVersions, "0.0", "0.0", "10.0"),
    DxfVar("$AUNITS", 70, InAllVersions, "0"),
    DxfVar("$AUPREC", 70, InAllVersions, "0"),
    DxfVar("$MENU", 1, InAllVersions, "."),
    DxfVar("$ELEVATION", 40, InAllVersions, "0.0"),
    DxfVar("$PELEVATION", 40, InAllVersions, "0.0"),
    DxfVar("$THICKNESS", 40, InAllVersions, "0.0"),
    DxfVar("$LIMCHECK", 70, InAllVersions, "0"),
    DxfVar("$BLIPMODE", 70, InR13R14, "1"),
    DxfVar("$CHAMFERA", 40, InAllVersions, "10.0"),
    DxfVar("$CHAMFERB", 40, InAllVersions, "10.0"),
    DxfVar("$CHAMFERC", 40, InAllVersions, "20.0"),
    DxfVar("$CHAMFERD", 40, InAllVersions, "0.0"),
    DxfVar("$SKPOLY", 70, InAllVersions, "0"),
    DxfFixed("$TDCREATE", 40, InAllVersions, HeaderValueRule::Today),
    DxfVar("$TDUCREATE", 40, InR2000, "0.000000000"),
    DxfFixed("$TDUPDATE", 40, InAllVersions, HeaderValueRule::Today),
    DxfFixed("$TDUUPDATE", 40, InR2000, HeaderValueRule::Today),
    DxfVar("$TDINDWG", 40, InAllVersions, "0.0"),
    DxfVar("$TDUSRTIMER", 40, InAllVersions, "0.0"),
    DxfVar("$USRTIMER", 70, InAllVersions, "1"),
    DxfVar("$ANGBASE", 50, InAllVersions, "0.0"),
    DxfVar("$ANGDIR", 70, InAllVersions, "0"),
    DxfVar("$PDMODE", 70, InAllVersions, "0"),
    DxfVar("$PDSIZE", 40, InAllVersions, "0.0"),
    DxfVar("$PLINEWID", 40, InAllVersions, "0.0"),
    DxfVar("$COORDS", 70, InR13R14, "1"),
    DxfVar("$SPLFRAME", 70, InAllVersions, "0"),
    DxfVar("$SPLINETYPE", 70, InAllVersions, "6"),
    DxfVar("$SPLINESEGS", 70, InAllVersions, "8"),
    DxfVar("$ATTDIA", 70, InR13R14, "0"),
    DxfVar("$ATTREQ", 70, InR13R14, "1"),
    DxfVar("$HANDLING", 70, InR13R14, "1"),
    DxfVar("$HANDSEED", 5, InAllVersions, "FFFFFFFF", HeaderValueRule::HandSeed),
    DxfVar("$SURFTAB1", 70, InAllVersions, "6"),
    DxfVar("$SURFTAB2", 70, InAllVersions, "6"),
    DxfVar("$SURFTYPE", 70, InAllVersions, "6"),
    DxfVar("$SURFU", 70, InAllVersions, "6"),
    DxfVar("$SURFV", 70, InAllVersions, "6"),
    DxfVar("$UCSBASE", 2, InR2000, ""),
    DxfVar("$UCSNAME", 2, InAllVersions, ""),
    DxfPoint("$UCSORG", InAllVersions, "0.0", "0.0", "0.0"),
    DxfPoint("$UCSXDIR", InAllVersions, "1.0", "0.0", "0.0"),
    DxfPoint("$UCSYDIR", InAllVersions, "0.0", "1.0", "0.0"),
    DxfVar("$UCSORTHOREF", 2, InR2000, ""),
    DxfVar("$UCSORTHOVIEW", 70, InR2000, "0"),
    DxfPoint("$UCSORGTOP", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$UCSORGBOTTOM", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$UCSORGLEFT", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$UCSORGRIGHT", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$UCSORGFRONT", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$UCSORGBACK", InR2000, "0.0", "0.0", "0.0"),
    DxfVar("$PUCSBASE", 2, InR2000, ""),
    DxfVar("$PUCSNAME", 2, InAllVersions, ""),
    DxfPoint("$PUCSORG", InAllVersions, "0.0", "0.0", "0.0"),
    DxfPoint("$PUCSXDIR", InAllVersions, "1.0", "0.0", "0.0"),
    DxfPoint("$PUCSYDIR", InAllVersions, "0.0", "1.0", "0.0"),
    DxfVar("$PUCSORTHOREF", 2, InR2000, ""),
    DxfVar("$PUCSORTHOVIEW", 70, InR2000, "0"),
    DxfPoint("$PUCSORGTOP", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$PUCSORGBOTTOM", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$PUCSORGLEFT", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$PUCSORGRIGHT", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$PUCSORGFRONT", InR2000, "0.0", "0.0", "0.0"),
    DxfPoint("$PUCSORGBACK", InR2000, "0.0", "0.0", "0.0"),
    DxfVar("$USERI1", 70, InAllVersions, "0"),
    DxfVar("$USERI2", 70, InAllVersions, "0"),
    DxfVar("$USERI3", 70, InAllVersions, "0"),
    DxfVar("$USERI4", 70, InAllVersions, "0"),
    DxfVar("$USERI5", 70, InAllVersions, "0"),
    DxfVar("$USERR1", 40, InAllVersions, "0.0"),
    DxfVar("$USERR2", 40, InAllVersions, "0.0"),
    DxfVar("$USERR3", 40, InAllVersions, "0.0"),
    DxfVar("$USERR4", 40, InAllVersions, "0.0"),
    DxfVar("$USERR5", 40, InAllVersions, "0.0"),
    DxfVar("$WORLDVIEW", 70, InAllVersions, "1"),
    DxfVar("$SHADEDGE", 70, InAllVersions, "3"),
    DxfVar("$SHADEDIF", 70, InAllVersions, "70"),
    DxfVar("$TILEMODE", 70, InAllVersions, "1"),
    DxfByVersion("$MAXACTVP", 70, InAllVersions, "16", "48", "64"),
    DxfPoint("$PINSBASE", InAllVersions, "0.0", "0.0", "0.0"),
    DxfVar("$PLIMCHECK", 70, InAllVersions, "0"),
    DxfPoint("$PEXTMIN", InAllVersions, "1.000000E+20", "1.000000E+20", "1.000000E+20"),
    DxfPoint("$PEXTMAX", InAllVersions, "-1.000000E+20", "-1.000000E+20", "-1.000000E+20"),
    DxfPoint2("$PLIMMIN", InAllVersions, "0.0", "0.0"),
    DxfPoint2("$PLIMMAX", InAllVersions, "0.0", "0.0"),
    DxfVar("$UNITMODE", 70, InAllVersions, "0"),
    DxfVar("$VISRETAIN", 70, InAllVersions, "0"),
    DxfVar("$PLINEGEN", 70, InAllVersions, "0"),
    DxfVar("$PSLTSCALE", 70, InAllVersions, "1"),
    DxfVar("$TREEDEPTH", 70, InAllVersions, "3020"),
    DxfVar("$PICKSTYLE", 70, InR13R14, "1"),
    DxfVar("$CMLSTYLE", 2, InAllVersions, "Standard"),
    DxfVar("$CMLJUST", 70, InAllVersions, "0"),
    DxfVar("$CMLSCALE", 40, InAllVersions, "20.0"),
    DxfVar("$SAVEIMAGES", 70, InR13, "0"),
    DxfVar("$PROXYGRAPHICS", 70, InR14R2000, "1"),
    DxfByVersion("$MEASUREMENT", 70, InR14R2000, "", "0", "1"),
    DxfVar("$CELWEIGHT", 370, InR2000, "-1"),
    DxfVar("$ENDCAPS", 280, InR2000, "0"),
    DxfVar("$JOINSTYLE", 280, InR2000, "0"),
    DxfVar("$LWDISPLAY", 290, InR2000, "0"),
    DxfVar("$INSUNITS", 70, InR2000, "4"),
    DxfVar("$HYPERLINKBASE", 1, InR2000, ""),
    DxfVar("$STYLESHEET", 1, InR2000, ""),
    DxfVar("$XEDIT", 290, InR2000, "1"),
    DxfVar("$CEPSNTYPE", 380, InR2000, "0"),
    DxfVar("$PSTYLEMODE", 290, InR2000, "1"),
    DxfFixed("$FINGERPRINTGUID", 2, InR2000, HeaderValueRule::NewGuid),
    DxfFixed("$VERSIONGUID", 2, InR2000, HeaderValueRule::NewGuid),
    DxfVar("$EXTNAMES", 290, InR2000, "1"),
    DxfVar("$PSVPSCALE", 40, InR2000, "0.0"),
});

// The highest index into VersionTexts, CodePages and the by-version defaults. A further version
// needs an entry in each of them, and a bit in every row that it carries, before this number may
// grow.
constexpr int LastVersion = 2;
constexpr int32_t MaintenanceVersion = 6;
// A single bit of the database's text conversion flags, tested with a mask, so the other bits may
// hold anything.
constexpr int16_t AsciiTextConversion = 0x200;
// Indexed by version, in the order R13, R14, R2000; the order has to stay that of the stream's
// version numbers.
constexpr std::array<std::string_view, 3> VersionTexts = {"AC1012", "AC1014", "AC1015"};
constexpr std::array<std::string_view, 3> CodePages = {"dos932", "ANSI_932", "ANSI_932"};

// Gives the key for the header store: "$CLAYER" is looked up as "CLAYER". The text must not be
// empty, since substr throws when it starts past the end; each row's name begins with "$".
std::string StoreName(const DxfHeaderRow& row) {
    return std::string(row.variable.substr(1));
}

// Integer defaults are written as the store writes integers ("%6d").
std::string DefaultText(std::string_view text, int code) {
    // The code decides the form, not the look of the text. $LWDISPLAY has code 290, which lies in
    // the short range 270 to 299, so its "0" is formatted as an integer, while the "1.0" of
    // $CELTSCALE under code 40 passes unchanged.
    const char type = CDxfGroup::ValueType(code);
    if (type != DxfTypeShort && type != DxfTypeLong) {
        return std::string(text);
    }
    // from_chars leaves the value alone when it finds no digits, so the zero set here is what an
    // empty default turns into. It also reads a leading minus, as in the "-2" of $DIMLWD.
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return CDxfStream::FormatInt(value);
}

// "%lf" of the day number, without the locale.
std::string JulianDayText(double day) {
    // A present-day day number needs seven digits, a point and six decimals, 14 characters in all,
    // so the buffer has ample room.
    std::array<char, 64> buffer{};
    // to_chars writes no terminator, so the string is cut at the end pointer it returns. The day
    // 2451545.5 becomes "2451545.500000".
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), day,
                                   std::chars_format::fixed, 6);
    return std::string(buffer.data(), end.ptr);
}

// A day source set on the database takes the place of the system clock, which lets a caller fix
// the dates that the section falls back on.
double TodayJulianDay(const CDwgDatabase& database) {
    return database.dxfHeaderSources.julianDay ? database.dxfHeaderSources.julianDay()
                                               : CDxfStream::GetCurrentJulianDay();
}

// Runs once for each GUID row, so $FINGERPRINTGUID and $VERSIONGUID ask for separate values. The
// call happens before the store is consulted, so a source set on the database is asked even when
// the store has a GUID and the new one is dropped.
std::string FreshGuid(const CDwgDatabase& database) {
    return database.dxfHeaderSources.newGuid ? database.dxfHeaderSources.newGuid()
                                             : CDxfStream::NewGuidText();
}

// Writes one section and is then discarded. It only reads the database, keeps references to it and
// to the stream, and takes the version once at construction, so both must outlive it and the
// stream's version should be settled beforehand. Write drives the table, WriteValue picks the
// source of each value, and any failure passes up as -1.
class HeaderWriter {
public:
    HeaderWriter(const CDwgDatabase& database, CDxfStream& stream)
        : m_database(database), m_stream(stream), m_version(stream.GetVersion()) {}

    // Returns -1 at the first group that fails, and then writes no section end. Groups already
    // written stay in the stream, so a caller has to treat the whole output as failed.
    int Write() {
        // The range test has to come before the loop, because the version is used there as a shift
        // count and as an array index without another check. It stands last in the condition, so
        // the two opening groups are already out when it rejects a version.
        if (m_stream.WriteGroupText(0, "SECTION") != 0 ||
            m_stream.WriteGroupText(2, "HEADER") != 0 || m_version < 0 || m_version > LastVersion) {
            return -1;
        }
        // The table's order is the order in the file, so moving a row moves the variable in each
        // version that carries it.
        for (const DxfHeaderRow& row : HeaderRows) {
            // A row outside the version writes neither name nor value: for R13, $CELWEIGHT is
            // passed over whole. For the others the name must go first, as a reader assigns the
            // value groups to the group 9 before them.
            if (row.IsIn(m_version) &&
                (m_stream.WriteGroupText(9, row.variable) != 0 || WriteValue(row) != 0)) {
                return -1;
            }
        }
        return m_stream.WriteSectionEnd();
    }

private:
    // The default goes in as finished text, so it must already have the form its group needs. The
    // stream's precision is handed along so that the store's values follow the setting of this
    // output.
    std::string StoreText(const std::string& name, const std::string& defaultText) const {
        return m_database.headerVars.GetHeaderDxfText(name, defaultText, m_database,
                                                      m_stream.GetPrecision());
    }

    // Only for variables with a single value: in a point's row the slots are coordinates, and the
    // version would pick one of them. For $MAXACTVP it gives 16 in R13, 48 in R14 and 64 in R2000,
    // each formatted as an integer.
    std::string VersionDefault(const DxfHeaderRow& row) const {
        return DefaultText(row.defaults[static_cast<size_t>(m_version)], row.code);
    }

    // Writes what follows the variable's name, which Write has already put out. Returns 0 when
    // each group was written.
    int WriteValue(const DxfHeaderRow& row) {
        // The cast is sound only because Write has already turned away versions below 0 and above
        // LastVersion.
        const auto version = static_cast<size_t>(m_version);
        switch (row.rule) {
        case HeaderValueRule::AcadVer:
            return m_stream.WriteGroupText(row.code, VersionTexts[version]);
        case HeaderValueRule::AcadMaintVer:
            return m_stream.WriteGroupInt(row.code, MaintenanceVersion);
        case HeaderValueRule::CodePage:
            // The conversion flag outranks the version: with it set, each version says "ascii".
            // Without it R13 names dos932, and R14 and R2000 name ANSI_932.
            return m_stream.WriteGroupText(row.code,
                                           (m_database.textConversion & AsciiTextConversion) != 0
                                               ? "ascii"
                                               : CodePages[version]);
        case HeaderValueRule::StoredShort:
            // The fallback is the 0 given here, not the row's default, which is empty for these
            // rows.
            return m_stream.WriteGroupInt(row.code,
                                          m_database.headerVars.GetHeaderShort(StoreName(row), 0));
        case HeaderValueRule::LinetypeScale:
            return m_stream.WriteGroupReal(row.code, m_database.GetSheetLinetypeScale());
        case HeaderValueRule::Today:
            // Today's day is worked out first and then offered as the default, so a stored date is
            // kept as it is. Each such row reads the day anew.
            return m_stream.WriteGroupText(
                row.code, StoreText(StoreName(row), JulianDayText(TodayJulianDay(m_database))));
        case HeaderValueRule::NewGuid:
            return m_stream.WriteGroupText(row.code,
                                           StoreText(StoreName(row), FreshGuid(m_database)));
        case HeaderValueRule::HandSeed:
            // Only R13 has to make room for extra handles; the later versions write LWPOLYLINE as
            // it is, so their seed goes out unchanged.
            return m_version == 0 ? WriteR13HandSeed(row) : WriteStoreValue(row);
        case HeaderValueRule::Store:
            return WriteStoreValue(row);
        }
        // Each rule returns from its own case, so this is reached only by a value outside the
        // enum. With no default case, a compiler can warn when a new rule is not handled.
        return -1;
    }

    // Serves single values and points alike. A single value is stored under the variable's own
    // name, a point under one name for each coordinate.
    int WriteStoreValue(const DxfHeaderRow& row) {
        if (row.coordinates == 1) {
            return m_stream.WriteGroupText(row.code,
                                           StoreText(StoreName(row), VersionDefault(row)));
        }
        for (int k = 0; k < row.coordinates; ++k) {
            // The space before the underscore is part of the key. $INSBASE is looked up as
            // "INSBASE _1", "INSBASE _2" and "INSBASE _3", and the values go out under codes 10,
            // 20 and 30.
            const std::string name = StoreName(row) + " _" + std::to_string(k + 1);
            // Each coordinate falls back on its own default, so a store that has only x and y
            // still gives a full point. The text skips DefaultText, which changes nothing: codes
            // 10, 20 and 30 are reals, whose defaults it would return untouched.
            if (m_stream.WriteGroupText(
                    row.code + 10 * k,
                    StoreText(name, std::string(row.defaults[static_cast<size_t>(k)]))) != 0) {
                return -1;
            }
        }
        return 0;
    }

    // R13 has no LWPOLYLINE: its writer turns each into a POLYLINE with a VERTEX a point and a
    // SEQEND, whose handles the seed has to stay clear of.
    int WriteR13HandSeed(const DxfHeaderRow& row) {
        // The seed travels from text to bytes to a handle, is moved on, and goes back to text.
        // With nothing stored it starts from the row's "FFFFFFFF", four bytes of FF.
        std::vector<uint8_t> bytes;
        CDxfStream::HexToByteArray(StoreText(StoreName(row), VersionDefault(row)), bytes);
        CDwgHandle seed;
        // The bytes must be set before the move, which works on the handle's value; if they are
        // refused, the move is not tried. The two report failure differently: SetBytes by a
        // negative result, the move by any result but 0.
        if (seed.SetBytes(bytes) < 0 || MoveSeedPastR13Forms(seed, m_database) != 0) {
            return -1;
        }
        // Only the local handle was moved. The database is const here, so the seed it stores stays
        // as it was and writing the file again starts from the same value.
        return m_stream.WriteGroupText(row.code, seed.ToDxfText());
    }

    const CDwgDatabase& m_database;
    CDxfStream& m_stream;
    // Used as an index and a shift count, and valid as such only after the check in Write.
    int m_version;
};

} // namespace

// The writer is a temporary that lives for this one call, so nothing carries over from one section
// to the next. The result is 0 or an error, as the stream's own write calls give it.
int CDwgDatabase::WriteDxfHeaderSection(CDxfStream& stream) const {
    return HeaderWriter(*this, stream).Write();
}

} // namespace dwg
