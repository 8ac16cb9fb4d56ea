#pragma once
// What the tests against gerbv share: rendering a file to SVG and reading the attributes and
// transforms of its elements.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace exchange::testing {

constexpr double MillimetresPerPoint = 25.4 / 72.0;

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

inline std::string Attribute(const std::string& element, const std::string& name) {
    std::string key = " " + name + "=\"";
    size_t start = element.find(key);
    if (start == std::string::npos) {
        return {};
    }
    start += key.size();
    return element.substr(start, element.find('"', start) - start);
}

inline Matrix ParseTransform(const std::string& text) {
    Matrix m;
    if (text.rfind("matrix(", 0) == 0) {
        std::string values = text.substr(7);
        std::replace(values.begin(), values.end(), ',', ' ');
        std::istringstream in(values);
        in >> m.a >> m.b >> m.c >> m.d >> m.e >> m.f;
    }
    return m;
}

// gerbv's SVG picture of the input files, drawn in one picture.
inline std::string RenderWithGerbv(const std::string& inputs, const std::filesystem::path& out) {
    std::string command = "env -u DISPLAY gerbv -x svg -o '" + out.string() + "' " + inputs;
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace exchange::testing
