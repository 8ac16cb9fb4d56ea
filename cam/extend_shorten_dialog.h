#pragma once
// The values of the extend-and-shorten dialog (859 "要素の延長短縮"): which end of each run
// changes (radios 1008 start, 1009 end, 1010 both) and by how much (edit 105, in mm; a positive
// amount lengthens, a negative one shortens), stepped by its spin (1070) by 0.1 within ±100000.
// The window shows the values and hands back the typed text on OK.

#include <string>
#include <string_view>

namespace cam {

inline constexpr int ExtendShortenDialogId = 859;
inline constexpr int StartEndRadio = 1008;
inline constexpr int EndEndRadio = 1009;
inline constexpr int BothEndsRadio = 1010;
inline constexpr int AmountEdit = 105;
inline constexpr int AmountSpin = 1070;
inline constexpr double AmountSpinStep = 0.1;
inline constexpr double AmountSpinLimit = 100000;

// Which ends of a run change.
enum class RunEnd : int {
    Start = 0,
    End = 1,
    Both = 2,
};

// What the user entered last; kept while the program runs, not saved.
struct ExtendShortenInput {
    RunEnd end = RunEnd::Start;
    double amount = 0;
};

class CExtendShortenDialog {
public:
    explicit CExtendShortenDialog(const ExtendShortenInput& input) : m_values(input) {}

    RunEnd End() const { return m_values.end; }
    void ChooseEnd(RunEnd end) { m_values.end = end; }
    // The amount as the edit shows it when the dialog opens.
    std::string AmountText() const;
    // Takes the typed amount, read without the locale: false (values kept, the dialog stays
    // open) for a text that is not a finite number.
    bool Accept(std::string_view amountText);
    const ExtendShortenInput& Values() const { return m_values; }

private:
    ExtendShortenInput m_values;
};

} // namespace cam
