// Comparing resolved names by the host's rules.
#include "fileio/host_rules.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>
#endif

namespace olvx::host {
namespace {

#ifdef _WIN32
std::wstring toWide(std::string_view text, bool& ok) {
    ok = true;
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) {
        ok = false;
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), n);
    return wide;
}
#endif

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    if constexpr (!kWindowsNames) {
        return a == b;
    } else {
#ifdef _WIN32
        // The file system compares names by the upper-case form of each UTF-16 unit, which is
        // what an ordinal comparison without regard to case does.
        bool okA = false, okB = false;
        std::wstring wa = toWide(a, okA), wb = toWide(b, okB);
        if (okA && okB)
            return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                        static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
#endif
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (foldAscii(a[i]) != foldAscii(b[i])) return false;
        return true;
    }
}

std::vector<std::string> commandArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    // The narrow argv holds the arguments in the ANSI code page, which cannot spell every
    // file name; the UTF-16 command line can.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        bool ok = true;
        for (int i = 1; i < count && ok; ++i) {
            std::wstring_view word(wide[i]);
            int n = WideCharToMultiByte(CP_UTF8, 0, word.data(), static_cast<int>(word.size()),
                                        nullptr, 0, nullptr, nullptr);
            std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
            if (n > 0)
                WideCharToMultiByte(CP_UTF8, 0, word.data(), static_cast<int>(word.size()),
                                    text.data(), n, nullptr, nullptr);
            ok = n > 0 || word.empty();
            arguments.push_back(std::move(text));
        }
        LocalFree(wide);
        if (ok) return arguments;
        arguments.clear();
    }
#endif
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

}  // namespace olvx::host
