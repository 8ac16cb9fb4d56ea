/*
 * Collects and formats what the read and save panels show, and carries out the save panel's OK.
 * Both content builders first settle the path with PanelFilePath and derive the file name, stored
 * dates and memo path from the result, not from the name chosen. Reading is all or nothing apart
 * from the memo, while the save panel makes do with the current date when its target cannot be
 * read. PanelTexts then words the header in one of two ways, depending on its format tag. The memo
 * goes through MemoForEdit on its way to the edit and through MemoFromEdit on its way back.
 */
#include "engine/files/file_panel.h"

#include <array>

#include "engine/files/byte_stream.h"
#include "engine/files/document_lock.h"
#include "engine/files/drawing_file.h"
#include "engine/files/file_types.h"
#include "engine/files/icon_drawing.h"
#include "engine/files/icon_image.h"
#include "engine/files/path_helpers.h"
#include "engine/files/save_names.h"
#include "engine/model/shift_jis_text.h"
#include "platform/number_text.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// The dates and the header behind the preview block, read as one piece.
constexpr size_t PanelBlockBytes = 2 * DateFieldBytes + model::DrawingHeaderBytes;
constexpr size_t AuthorBytes = 80;
// A minimum only: shorter names are padded, longer ones are shown whole.
constexpr size_t FileNameWidth = 12;

// Paper names by the older headers' paper type, unit names by their unit code (code page 932).
constexpr std::array<std::string_view, 5> PaperNames = {"A-0", "A-1", "A-2", "A-3", "A-4"};
// The third name is spelled in bytes because values are code page 932, while this source's own
// texts are UTF-8.
constexpr std::array<std::string_view, 3> UnitNames = {"mm", "m", "\xb2\xdd\xc1"};

// The index comes from a file and may be anything. One past the end gives an empty name, so paper
// type 5 shows as three blanks.
std::string_view NameAt(std::span<const std::string_view> names, unsigned index) {
    return index < names.size() ? names[index] : std::string_view();
}

// The text of a field up to its first NUL.
std::string FieldText(std::span<const uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
}

// "%-Ns" and "%Ns": padded with blanks to width.
std::string PadRight(std::string text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}
std::string PadLeft(std::string_view text, size_t width) {
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + std::string(text);
}

std::string Real3(double value) {
    return platform::FormatRealFixed(value, 3);
}

bool IsOlderDrawing(std::string_view path) {
    return IsExtensionText(GetUpperExtension(path), OlderDrawingText);
}

// The memo's extension follows that of the path passed in, so callers hand over the path already
// settled by PanelFilePath.
fs::path MemoPathOf(const fs::path& path) {
    return FindCompanionFile(path, IsOlderDrawing(path.string()) ? OlderMemoExtension
                                                                 : MemoExtension);
}

std::string ReadMemoOf(const fs::path& memoPath) {
    // A memo that cannot be read becomes an empty one, so it never keeps a panel from opening.
    return ReadSaveMemo(memoPath).value_or(std::string());
}

// The creation date kept by an existing drawing file; nullopt when there is none to read.
std::optional<std::string> StoredCreationDate(const fs::path& path) {
    FileSource source;
    std::array<uint8_t, DateFieldBytes> date{};
    // The order matters, as each step needs the one before it. A file that ends within the date
    // field counts as having no date.
    if (!source.Open(path) || !source.Seek(CreationDateOffset) ||
        source.Read(date) != date.size()) {
        return std::nullopt;
    }
    return FieldText(date);
}

std::vector<PanelText> HeaderTexts(const model::DrawingHeader& header) {
    if (header.HasFormatTag()) {
        const std::string unit(header.unitName.View());
        // Text added to the values must stay ASCII, which reads the same in code page 932 as in
        // this UTF-8 source. A unit "m" of 1000 gives "m [1m=1000.000mm]".
        return {{0, 3, "用紙サイズ:", Real3(header.paperWidth) + "*" + Real3(header.paperHeight)},
                {0, 4, "縮尺:", Real3(header.scaleDenominator) + "/" + Real3(header.scaleNumerator)},
                {0, 5, "目盛単位:", unit + " [1" + unit + "=" + Real3(header.unitValue) + "mm]"}};
    }
    return {{0, 3, "用紙サイズ:", PadLeft(NameAt(PaperNames, header.oldPaperType), 3)},
            {0, 4, "縮尺:", "1/" + model::FormatReal3Trimmed(header.oldScaleNumerator)},
            {0, 5, "目盛単位:", PadLeft(NameAt(UnitNames, header.unitCode), 3)}};
}

} // namespace

fs::path PanelFilePath(std::string_view chosen) {
    // Both ids stand in the extension table, so the lookup below can be dereferenced. Any
    // extension but "VUZ" leads to the native one: "plan.dxf" looks for "plan.VKT".
    const int extension = IsOlderDrawing(chosen) ? OlderDrawingText : DocumentExtensionText;
    return FindCompanionFile(chosen, *LoadExtensionText(extension));
}

std::optional<FilePanelContent> ReadFilePanelContent(std::string_view chosen) {
    FilePanelContent content;
    content.path = PanelFilePath(chosen);
    content.fileName = content.path.filename().string();
    std::array<uint8_t, PanelBlockBytes> block{};
    FileSource source;
    if (!source.Open(content.path) || !source.Seek(CreationDateOffset) ||
        source.Read(block) != block.size()) {
        return std::nullopt;
    }
    // The block holds the creation date, the update date and the header in that order, so the
    // header starts at 2 * DateFieldBytes. These offsets must change together with
    // PanelBlockBytes.
    content.creationDate = FieldText(std::span(block).first(DateFieldBytes));
    content.updateDate = FieldText(std::span(block).subspan(DateFieldBytes, DateFieldBytes));
    model::DecodeDrawingHeader(std::span(block).subspan(2 * DateFieldBytes), content.header);
    std::optional<std::vector<uint8_t>> icon = ReadIconFile(content.path);
    if (!icon) {
        return std::nullopt;
    }
    content.icon = std::move(*icon);
    content.memoPath = MemoPathOf(content.path);
    content.memo = ReadMemoOf(content.memoPath);
    return content;
}

FilePanelContent MakeSavePanelContent(std::string_view target, const model::DrawingHeader& header,
                                      std::vector<uint8_t> icon, bool documentHasFile,
                                      std::time_t now) {
    FilePanelContent content;
    content.path = PanelFilePath(target);
    content.fileName = content.path.filename().string();
    content.updateDate = FormatPanelDate(now);
    // updateDate has to be set first, because it is the fallback for a target without a readable
    // date.
    content.creationDate = StoredCreationDate(content.path).value_or(content.updateDate);
    content.header = header;
    content.icon = std::move(icon);
    content.memoPath = MemoPathOf(content.path);
    // Without a file of its own the document starts with an empty memo, even if the target already
    // has one beside it; memoPath is set either way.
    if (documentHasFile) {
        content.memo = ReadMemoOf(content.memoPath);
    }
    return content;
}

std::string FormatPanelDate(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    std::array<char, 32> text{};
    // With a four-digit year the text takes 19 characters and fits. If it did not fit, strftime
    // would return 0 and the result would be empty.
    const size_t length = std::strftime(text.data(), text.size(), "%m/%d/%Y %H:%M:%S", &parts);
    return std::string(text.data(), length);
}

std::vector<PanelText> PanelTexts(const FilePanelContent& content) {
    std::vector<PanelText> texts = {{0, 1, "保存名:", PadRight(content.fileName, FileNameWidth)}};
    for (PanelText& text : HeaderTexts(content.header)) {
        texts.push_back(std::move(text));
    }
    // The author shown is taken from the header field workTableModel, and at most its first 80
    // bytes are used.
    const std::string_view author = content.header.workTableModel.View();
    texts.push_back({1, 3, "新規作成日時:", content.creationDate});
    texts.push_back({1, 4, "最終更新日時:", content.updateDate});
    texts.push_back(
        {1, 5, "作成者氏名:", std::string(author.substr(0, std::min(author.size(), AuthorBytes)))});
    return texts;
}

std::string ReadPanelTitle(std::string_view dialogTitle, const fs::path& path) {
    return std::string(dialogTitle) + " - [" + path.string() + "]";
}

std::string SavePanelTitle(const fs::path& path) {
    return "保存-[" + path.string() + "]";
}

PanelLayout LayoutPanel(int clientWidth, int clientHeight, int bx, int by) {
    PanelLayout layout;
    // Dialog units are quarters of bx and eighths of by. Multiplying before dividing keeps the
    // fraction: bx 7 gives 87, where 50 * (7 / 4) would give only 50.
    const int buttonWidth = 50 * bx / 4;
    const int buttonHeight = 14 * by / 8;
    const int buttonX = clientWidth - 14 * bx;
    // A window lower than the nine lines above the edit would otherwise give a negative height.
    layout.memoEdit = {0, 9 * by, clientWidth, std::max(0, clientHeight - 9 * by)};
    layout.okButton = {buttonX, by, buttonWidth, buttonHeight};
    // Leaves a quarter of by below the OK button. With by 16, OK covers 16 to 44 and Cancel starts
    // at 28 + 20 = 48.
    layout.cancelButton = {buttonX, 14 * by / 8 + 5 * by / 4, buttonWidth, buttonHeight};
    layout.icon = {2 * bx, by, SmallIcon.width, SmallIcon.height};
    layout.memoLabelX = 2 * bx;
    layout.memoLabelY = 8 * by;
    layout.columnX[0] = 5 * bx + SmallIcon.width;
    // The distance between the columns is in pixels and does not grow with the base units.
    layout.columnX[1] = layout.columnX[0] + 280;
    layout.ruleY = 9 * by - 1;
    return layout;
}

std::string MemoForEdit(std::string_view memo) {
    std::string text;
    text.reserve(memo.size());
    for (size_t i = 0; i < memo.size(); ++i) {
        // Only a "\r" directly before "\n" is dropped; a lone one, also at the very end, is kept.
        // Going byte by byte is sound because neither value occurs as the second byte of a code
        // page 932 character.
        if (memo[i] == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n') {
            continue;
        }
        text += memo[i];
    }
    return text;
}

std::string MemoFromEdit(std::string_view editText) {
    std::string memo;
    memo.reserve(editText.size());
    for (char c : editText) {
        // Expects the edit's form: text that already holds "\r\n" would come out as "\r\r\n". A
        // bare "\n" from a file returns as "\r\n" after a round trip.
        if (c == '\n') {
            memo += '\r';
        }
        memo += c;
    }
    return memo;
}

SavePanelOutcome AcceptSavePanel(const fs::path& target, std::string_view memo,
                                 const std::function<bool()>& askOverwrite) {
    // The question is put only for a target that can be opened. A refusal returns before anything
    // is written, with both flags false.
    if (CanOpenFile(target) && !askOverwrite()) {
        return {};
    }
    SavePanelOutcome outcome{true, false};
    // An empty memo writes nothing, so an existing memo file is left as it is. A failed write does
    // not stop the save; it shows only in memoWritten, which is also false for an empty memo.
    if (!memo.empty()) {
        const bool native = !IsOlderDrawing(target.string());
        const int written =
            native ? WriteSavePanelMemo(target, memo) : WriteSaveMemo(target, memo);
        outcome.memoWritten = written == 0;
    }
    return outcome;
}

} // namespace files
