#pragma once
// A process locale with a decimal comma for one scope, for the tests that show texts and numbers
// never follow it. The locale is built into the build folder (tests/CMakeLists.txt), so these
// tests do not depend on which locales the machine has generated; LOCPATH points at it only
// while it is being loaded.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class CommaLocale {
public:
    explicit CommaLocale(int category = LC_ALL) : category_(category) {
        if (const char* old = std::setlocale(category_, nullptr)) old_ = old;
        std::optional<std::string> oldPath;
        if (const char* p = std::getenv("LOCPATH")) oldPath = p;
        ::setenv("LOCPATH", QUORVEL_TEST_LOCALE_DIR, 1);
        active_ = std::setlocale(category_, "de_DE.UTF-8") && *std::localeconv()->decimal_point == ',';
        if (oldPath)
            ::setenv("LOCPATH", oldPath->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    ~CommaLocale() { std::setlocale(category_, old_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether the decimal comma is in force; a test that relies on it asserts this first.
    bool active() const { return active_; }

private:
    int category_;
    std::string old_ = "C";
    bool active_ = false;
};

}  // namespace testsupport
