#pragma once
// The Japanese fonts of every Windows system. Drawings name them by face (in Japanese, or by the
// English name), text styles by file; the fonts themselves come as collection files, so text
// styles carry a file name of their own per face, which Windows readers know. "@" names the
// vertical-writing face.

#include <array>
#include <string_view>

namespace dwg {

struct JapaneseSystemFont {
    std::string_view faceName; // code page 932, as a Japanese system shows it
    std::string_view englishName;
    std::string_view fileName;
};

inline constexpr std::array<JapaneseSystemFont, 10> JapaneseSystemFonts = {{
    {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "MS PGothic",
     "MS PGothic.ttf"},
    {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "MS PMincho", "MS PMincho.ttf"},
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "MS Gothic", "MS Gothic.ttf"},
    {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "MS Mincho", "MS Mincho.ttf"},
    {"@\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "@MS PGothic",
     "@MS PGothic.ttf"},
    {"@\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "@MS PMincho", "@MS PMincho.ttf"},
    {"@\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "@MS Gothic", "@MS Gothic.ttf"},
    {"@\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "@MS Mincho", "@MS Mincho.ttf"},
    {"MS UI Gothic", "MS UI Gothic", "MS UI Gothic.ttf"},
    {"@MS UI Gothic", "@MS UI Gothic", "@MS UI Gothic.ttf"},
}};

} // namespace dwg
