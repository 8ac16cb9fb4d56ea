#pragma once
// DXF text for the reader benchmarks: groups with CR LF line ends and reals with six decimals,
// the way large drawings from other programs come in.

#include <cstdio>
#include <string>
#include <string_view>

namespace bench_support {

inline void AddDxfGroup(std::string& text, std::string_view code, std::string_view value) {
    text += code;
    text += "\r\n";
    text += value;
    text += "\r\n";
}

inline std::string DxfReal(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

} // namespace bench_support
