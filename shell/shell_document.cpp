/*
 * Manages a document's title, path and drawing, and supplies its CAM output parameters from fixed
 * values or the profile. The constructor creates the drawing and the destructor releases it along
 * with any automatic save file. The title suffix is remembered separately, but it counts only
 * while the title still ends with it.
 */
#include "shell/shell_document.h"

#include <string>
#include <system_error>

#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "shell/document_rules.h"

namespace shell {

namespace {

constexpr size_t ProfileTextSize = 256;

} // namespace

CamOutputParams DefaultCamOutputParams() {
    CamOutputParams cam;
    cam.reals[0] = 2.0;
    cam.reals[1] = 3.0;
    cam.reals[2] = 4.0;
    cam.reals[3] = 10.0;
    cam.reals[4] = 1.0;
    cam.integers[1] = 10;
    cam.integers[2] = 5;
    cam.integers[3] = 30000;
    return cam;
}

CamOutputParams LoadCamOutputParams() {
    static constexpr const char* IntegerDefaults[] = {"0", "10", "5", "30000"};
    static constexpr const char* RealDefaults[] = {"2.0", "3.0", "4.0", "10.0", "1.0",
                                                   "0.0", "0.0", "0.0", "0.0",  "0.0"};
    CamOutputParams cam;
    // One key number runs through both loops: CamOutParm1 to 4 are the integers, 5 to 14 the
    // reals. Adding an integer would shift every real to another key.
    int key = 1;
    for (size_t i = 0; i < std::size(IntegerDefaults); ++i, ++key) {
        std::string text = platform::ProfileGetText("Attribute", "CamOutParm" + std::to_string(key),
                                                    IntegerDefaults[i], ProfileTextSize);
        cam.integers[i] = platform::TextToInt(text);
    }
    for (size_t i = 0; i < std::size(RealDefaults); ++i, ++key) {
        std::string text = platform::ProfileGetText("Attribute", "CamOutParm" + std::to_string(key),
                                                    RealDefaults[i], ProfileTextSize);
        cam.reals[i] = platform::TextToReal(text);
    }
    return cam;
}

Document::Document() : m_title(settings::ShellText(settings::UntitledText)) {
    // Remembered so that the destructor destroys only a drawing that was really created.
    m_created = model::CreateDocumentDrawing(*this) == 1;
}

Document::~Document() {
    if (!m_autoSavePath.empty()) {
        std::error_code ignored;
        // The error code form does not throw on a file system error, so a file already gone does
        // not disturb destruction.
        std::filesystem::remove(m_autoSavePath, ignored);
    }
    if (m_created) {
        model::DestroyDocumentDrawing(*this);
    }
}

void Document::SetTitleSuffix(std::string_view suffix) {
    // The qualifier selects the free function; without it the member would be found instead.
    m_title = shell::SetTitleSuffix(m_title, suffix);
    m_titleSuffix = std::string(suffix);
}

std::optional<std::string> Document::TitleSuffix() const {
    // A symbol name may hold parentheses itself; the suffix as it was set is taken while the
    // title still ends with it.
    if (m_titleSuffix && m_title.ends_with("(" + *m_titleSuffix + ")")) {
        return m_titleSuffix;
    }
    return GetTitleSuffix(m_title);
}

bool Document::SetPathName(const std::filesystem::path& path, bool addToRecent,
                           bool fullPathTitle) {
    PathTitle rule = TitleForPath(path.string(), addToRecent, fullPathTitle);
    // The rule may refuse the path, which leaves the document without one. Its own title goes
    // first; otherwise the file name serves, and with neither the old title stays.
    m_path = rule.keepPath ? path : std::filesystem::path();
    if (rule.title) {
        m_title = *rule.title;
    } else if (rule.keepPath && !path.empty()) {
        m_title = path.filename().string();
    }
    // The recent list is not touched here; the caller acts on this answer.
    return rule.addToRecent;
}

} // namespace shell
