#include "tests/support/comma_locale.h"
#include "tests/support/test_paths.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_support {

ScopedCommaLocale::ScopedCommaLocale() {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_previous = previous ? previous : "C";
    // The build generates de_DE.UTF-8 into its own folder, so no system locale is needed.
    setenv("LOCPATH", (test_support::BinaryFolder() + "/locale").c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    m_active = std::strcmp(buffer, "1,5") == 0;
}

ScopedCommaLocale::~ScopedCommaLocale() {
    std::setlocale(LC_ALL, m_previous.c_str());
    unsetenv("LOCPATH");
}

} // namespace test_support
