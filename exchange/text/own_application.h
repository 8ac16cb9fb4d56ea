#pragma once
// The application our DXF and DWG writers register in a file's APPID table, the place where a
// program marks the files it wrote. The open finds it there and knows the file's limits for the
// sheet the drawing was drawn on, and its extents for everything the drawing holds.

#include <string_view>

namespace exchange {

// Upper case, as table names are compared.
inline constexpr std::string_view OwnApplicationName = "CORVEX";

} // namespace exchange
