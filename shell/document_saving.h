#pragma once
// Saving a document and the question asked before a modified document closes. Drawings are
// written through the file subsystem's writer with their preview icons; an export may write DXF
// release 12 or an NC program instead. A save never writes over a file another document or
// program holds, and after a save the document takes the title and the lock of its new file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/dxf12/dxf_r12_writer.h"

namespace shell {

class Document;

enum class SaveAnswer { Yes, No, Cancel };

// What saving asks of the user interface; the windows implement it, tests answer with a fake.
class DocumentQuestions {
public:
    virtual ~DocumentQuestions() = default;
    // "<title> への変更を保存しますか?" with Yes, No and Cancel.
    virtual SaveAnswer AskSaveChanges(std::string_view title) = 0;
    // The file to write, chosen in a save dialog with the title of titleId and the suggested
    // path preset; nullopt when the user cancelled.
    virtual std::optional<std::filesystem::path>
    ChooseSavePath(int titleId, const std::filesystem::path& suggested) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// The save commands by the string of their dialog title.
enum class SaveKind {
    Save = 20008,   // to the document's own file; asks for a name when it has none
    SaveAs = 20009, // asks for a name; the document then belongs to the new file
    Export = 20094, // asks for a name; the document keeps its own file and modified flag
};

struct SaveSettings {
    bool displayedDataOnly = false; // [Condition] "DataSaveLeya"
    bool fullPathTitle = false;     // [Condition] "FullPathTitle"
    int strokeTextLayout = 0;       // [Condition] "STFont", for texts of an NC program
    exchange::DxfWriteSettings dxf;
};

// Saves the document (its state must be in its block: the caller saves the active context
// before and loads it after). Save and save-as write native drawings (".vkt"; a name without
// extension gets it); an export writes a native drawing, for ".dxf" DXF release 12 and for ".dat"
// an NC program. Other extensions are refused with a message. True when the file was written.
bool SaveDocument(Document& document, SaveKind kind, DocumentQuestions& questions,
                  const SaveSettings& settings);

// Before a document closes: an unmodified one closes at once; otherwise the question decides:
// Yes saves (a failed or cancelled save keeps the document open), No closes without saving,
// Cancel keeps it open. True when the document may close.
bool ConfirmCloseDocument(Document& document, DocumentQuestions& questions,
                          const SaveSettings& settings);

} // namespace shell
