/*
 * Turns the character counts of a string into run lengths, charging the spacing between characters
 * and not after the last one.
 */
#include "engine/model/text_runs.h"

#include "engine/model/shift_jis_text.h"

namespace model {

int CountTextCharsByWidth(std::string_view text, TextCharCounts& counts) {
    const DbcsCount count = CountDbcsChars(text);
    counts = {static_cast<double>(count.singleByte), 0.0, static_cast<double>(count.doubleByte)};
    return count.Total();
}

double TextStringWidth(std::string_view text, double width, double spacing) {
    TextCharCounts counts;
    const int characters = CountTextCharsByWidth(text, counts);
    // Doubling the double-byte count works in half widths: two double-byte and one single-byte
    // character at width 10, spacing 1 give 5 * 10 / 2 + 2 = 27.
    return (2 * counts.doubleByte + counts.singleByte + counts.extra) * width / 2 +
           (characters - 1) * spacing;
}

int CountTextChars(std::string_view text) {
    return CountDbcsChars(text).Total();
}

double TextRunLength(std::string_view text, double size, double spacing) {
    const int characters = CountTextChars(text);
    return characters * size + (characters - 1) * spacing;
}

} // namespace model
