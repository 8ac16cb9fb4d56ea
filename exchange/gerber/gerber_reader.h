#pragma once
// The reading state of one Gerber or drill read: the block reader with its coordinate format,
// the stack of open files (the main file and those its IF parameters include), the aperture
// table indexed by D-code, the aperture macros and the default aperture. The interpreters ask it
// for the next ordinary block; the RS-274X parameter blocks met on the way are applied here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/gerber/gerber_aperture.h"
#include "exchange/gerber/gerber_block.h"
#include "exchange/gerber/gerber_macro.h"

namespace exchange {

// The calculator's error box, shown when a macro field cannot be evaluated.
constexpr int ExpressionErrorMessageId = 26581; // "計算式が間違いです。"
constexpr int ExpressionErrorCaptionId = 26142; // "計算エラー"

// What the reader asks of the user interface.
class GerberMessageSink {
public:
    virtual ~GerberMessageSink() = default;
    // The error box of ExpressionErrorMessageId with ExpressionErrorCaptionId and the error icon.
    virtual void ShowExpressionError() = 0;
};

// Files open at once: the main file and the files included into it, nested.
constexpr size_t MaxGerberOpenFiles = 10;
// Files that the IF parameters of one main file may open in all, so that files including each
// other many times over cannot make a read endless.
constexpr int MaxGerberIncludes = 100;
// D-codes index the aperture table from 1 to this value - 1.
constexpr int GerberApertureSlots = 1000;
// D-codes that select a defined aperture; all others flash the default aperture.
constexpr int FirstSelectableDCode = 10;

// Results of OpenFile.
constexpr int16_t GerberFileOpened = 0;
constexpr int16_t GerberFileNotOpened = -1;

class CGerberReader : public CGerberBlock {
public:
    // Millimetres, absolute, leading zeros omitted, format 4.3 on both axes, scales 1, the
    // Gerber mode and a default circle of 0.5. messages (not owned) may be null.
    explicit CGerberReader(GerberMessageSink* messages = nullptr);
    ~CGerberReader() override;
    CGerberReader(const CGerberReader&) = delete;
    CGerberReader& operator=(const CGerberReader&) = delete;

    // Opens a regular file for reading and puts it on top of the stack; the first file's folder
    // is where IF parameters look. GerberFileNotOpened when it cannot be opened or the stack is
    // full (nothing is pushed then).
    int16_t OpenFile(const std::string& path);
    void CloseFileAt(size_t slot);
    void CloseAllFiles();
    size_t OpenFileCount() const { return m_files.size(); }

    // Reads blocks, applying parameter blocks, until an ordinary block is in the words:
    // GerberBlockRead, GerberEndOfFile when the main file and every file it included have ended,
    // GerberReadError when a file reported an error.
    int ParseGerberParameters();

    // The aperture of a selectable D-code that has one, else the default aperture; its unit
    // scale is set for the unit in force.
    CGerberAperture& SelectAperture(int dCode);

    // Deletes the words, closes the files and deletes the apertures and macros.
    void Reset();
    // Format 3.3 on both axes, leading zeros, absolute, scales 1, offsets 0, millimetres (the
    // factor stays), the Gerber mode, no files, no apertures and a default circle of 0.5.
    void RestoreDefaults();

    // "C", "R", "O" and "P" define a standard aperture from up to seven values; any other name
    // is a macro's. The name ends at the first comma, the values after it are separated by "X"
    // or ",". D-codes outside 1 to 999 define nothing.
    void DefineAperture(int dCode, std::string_view text);
    // Name, primitive code and fields, separated by "," and "*", each without the white space
    // around it; blanks inside the name are part of it.
    void DefineMacro(std::string_view text);
    // An aperture from the exposed primitives of the newest macro of that name.
    void DefineMacroAperture(int dCode, std::string_view name, std::span<const double> values);

    // The aperture stored at a D-code, or null.
    const CGerberAperture* ApertureAt(int dCode) const;
    CGerberAperture& DefaultAperture() { return m_defaultAperture; }

private:
    struct OpenFileEntry {
        std::unique_ptr<GerberFile> file;
        uint64_t device = 0;
        uint64_t inode = 0;
    };

    void SetFormat(int16_t integerDigits, int16_t decimalDigits);
    void ResetDefaultAperture();
    void ApplyParameterText();
    void ApplyParameter(std::string_view text);
    void ApplyFormatStatement(std::string_view piece);
    void ScanApertureDefinition(std::string_view piece);
    void IncludeFile(std::string_view name);
    bool PushFile(std::unique_ptr<GerberFile> file);
    static void AddMacroPrimitive(CGerberMacro& macro,
                                  const std::vector<std::string_view>& tokens);
    double MacroValue(const CGerberMacroStatement& primitive, size_t field,
                      std::span<const double> values);
    // The user is told of a malformed macro expression once a file.
    void ReportExpressionError();
    std::optional<CGerberMacroPart> BuildMacroPart(const CGerberMacroStatement& primitive,
                                                   std::span<const double> values);
    void StoreAperture(int dCode, std::unique_ptr<CGerberAperture> aperture);

    std::vector<OpenFileEntry> m_files;
    std::string m_folder; // the main file's folder, the only place IF names may reach
    int m_includes = 0;
    std::array<std::unique_ptr<CGerberAperture>, GerberApertureSlots> m_apertures;
    // The newest macro of each name; older ones of the same name are never found again.
    std::map<std::string, CGerberMacro, std::less<>> m_macros;
    CGerberAperture m_defaultAperture;
    GerberMessageSink* m_messages;
    // A malformed macro field is reported once per read, however many apertures use it.
    bool m_expressionErrorShown = false;
};

} // namespace exchange
