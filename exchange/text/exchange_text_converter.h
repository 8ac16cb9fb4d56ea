#pragma once
// Drawing text is Shift-JIS in which any character may be full width; DXF and DWG text is
// single-byte text with "%%" control codes and backslash Unicode escapes ("\U+00B0"). Every
// exchange reader and writer moves text between the two forms through this one class, together
// with the few geometry and rounding helpers they need at the same places.
//
// Texts are byte strings that end at their first NUL byte or at the end of the view. Double-byte
// characters are never split: a conversion only ever consumes or cuts whole characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

// Lead byte of a double-byte character as the exchange formats count it: 0x80 to 0x9F, 0xE0 to
// 0xEF and the IBM extensions of code page 932 at 0xFA to 0xFC (髙, 﨑 of Japanese names). The
// byte after a lead byte is its second byte whatever its value. This differs from code page 932
// (platform::IsCp932LeadByte), which does not take 0x80 and does take the user-defined rows 0xF0
// to 0xF9: single bytes there stand for the date characters of older files.
constexpr bool IsExchangeLeadByte(unsigned char c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF) || (c >= 0xFA && c <= 0xFC);
}

// Stateless: every operation is static, and callers may still make an instance where the calling
// form of an older interface wants one.
class ExchangeTextConverter {
public:
    // Drawing text to DXF/DWG text. "%" becomes "%%%"; control bytes and the caret (which starts
    // a control character in DXF) become "_". hasDoubleByte, when given, is set to whether the
    // text held a double-byte character.
    // ToDxfText copies double-byte characters and half-width katakana.
    static std::string ToDxfText(std::string_view text, bool* hasDoubleByte = nullptr);
    // As ToDxfText, but full-width letters, digits and signs are folded to ASCII ("%%d" for the
    // degree sign, "%%p" for plus-minus, "%%c" for the diameter sign).
    static std::string ToDxfTextFolded(std::string_view text, bool* hasDoubleByte = nullptr);
    // As ToDxfTextFolded, but every character that has no ASCII form becomes "_", so the result
    // is pure ASCII.
    static std::string ToDxfTextAscii(std::string_view text, bool* hasDoubleByte = nullptr);

    // What a numbered code ("%%" and a decimal number) gives: the byte of that number (its
    // full-width form in wide mode), or the full-width form in both modes, as the DXF R12 reader
    // takes it.
    enum class NumberedCode { Byte, FullWidth };

    // DXF/DWG text to drawing text. Narrow keeps single-byte characters; wide replaces them by
    // their full-width forms (WideCode). Escapes and "%%" codes are decoded; the output stops
    // after the step that takes it past 255 bytes.
    static std::string FromDxfText(std::string_view text, bool narrow,
                                   NumberedCode numbered = NumberedCode::Byte);
    // As FromDxfText without the 255-byte stop, for texts read in pieces (an MTEXT's runs).
    static std::string FromDxfTextWhole(std::string_view text, bool narrow);

    // As FromDxfText, but Unicode escapes and the "%%" control codes stay as they are, for the
    // writers of the newer formats. Sets *hasDoubleByte to true when a double-byte character is
    // met and never sets it to false (the caller clears it).
    static std::string NormalizeEscapes(std::string_view text, bool narrow, bool* hasDoubleByte);
    static std::string NormalizeEscapesWith(std::string_view text, bool narrow);
    // As NormalizeEscapesWith without the 255-byte stop, for texts written in pieces.
    static std::string NormalizeEscapesWhole(std::string_view text, bool narrow);

    // The longest prefix of at most byteLimit bytes that does not split a double-byte character.
    static std::string LeftBytes(std::string_view text, int byteLimit);
    // Characters in the text; a lead byte at the very end counts as one.
    static int CharCount(std::string_view text);

    // The full-width Shift-JIS character (high byte first) that stands for one single byte.
    static uint16_t WideCode(uint8_t byte);
    // Every single-byte character replaced by its full-width form.
    static std::string Widen(std::string_view text);

    // Length and direction (degrees, 0 to 360) of the vector from (x1, y1) to (x2, y2).
    // Returns 1 for a vector shorter than 1e-7 (length still set, angle 0), else 0.
    static int VectorAngleDegrees(double x1, double y1, double x2, double y2, double& length,
                                  double& angle);
    // The same direction in radians (0 for a degenerate vector).
    static double VectorAngleRadians(double x1, double y1, double x2, double y2);
    // Foot of the perpendicular from (px, py) on the line through (x1, y1) and (x2, y2).
    // Returns 1 and leaves fx, fy alone when the two points coincide, else 0.
    static int FootOfPerpendicular(double x1, double y1, double x2, double y2, double px, double py,
                                   double& fx, double& fy);
    // The value as it reads back after printing it with that many decimals (none below 1).
    static double RoundDecimals(double value, int decimals);
};

} // namespace exchange
