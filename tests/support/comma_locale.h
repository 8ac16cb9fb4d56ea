#pragma once
// Switches the process to a locale whose decimal separator is a comma for the life of the
// object, so tests can show that writers and parsers do not follow the locale.

#include <string>

namespace test_support {

class ScopedCommaLocale {
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // False when no comma locale could be made; the test then fails rather than passing vacuously.
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

} // namespace test_support
