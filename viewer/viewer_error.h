#pragma once
// The viewer's error-code message box: a negative module status code becomes the text of its
// string resource, shown with the error icon under the viewer's title. The box itself belongs to
// the user interface, which implements the sink.

#include <string_view>

namespace viewer {

// Status codes the viewer reports.
constexpr int ViewerFileError = -9;
constexpr int ViewerReadMemoryError = -11;
constexpr int ViewerReadError = -13;
constexpr int ViewerDiskFullError = -14;
constexpr int ViewerTooMuchDataError = -15;
constexpr int ViewerFileMissingError = -20;
constexpr int ViewerMemoryError = -21;
constexpr int ViewerIncompatibleFileError = -22;

class ViewerErrorSink {
public:
    virtual ~ViewerErrorSink() = default;
    // Shows an error box with the text (UTF-8) of a status code and its string id.
    virtual void ShowErrorMessage(int code, int stringId, std::string_view text) = 0;
};

// The string id of a status code's message, 0 for a code without one.
int ViewerErrorStringId(int code);
// The message of a status code (UTF-8), empty for a code without one.
std::string_view ViewerErrorText(int code);

// Shows the message of a status code; a code without a message shows nothing.
void ViewerShowErrorCode(ViewerErrorSink& sink, int code);

} // namespace viewer
