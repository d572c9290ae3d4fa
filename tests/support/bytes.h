// Byte strings written as their bytes, and the console form of messages, for the tests'
// byte-exact expectations.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace olvx::testing {

/// A byte string written as its bytes: bytes({0xFF, 0xFF, 'T'}).
inline std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int v : values) result.push_back(static_cast<char>(v));
    return result;
}

/// The same bytes as a vector.
inline std::vector<std::uint8_t> byteList(std::initializer_list<int> values) {
    std::vector<std::uint8_t> result;
    for (int v : values) result.push_back(static_cast<std::uint8_t>(v));
    return result;
}

/// The bytes of a byte string as a vector.
inline std::vector<std::uint8_t> byteList(std::string_view text) {
    return {text.begin(), text.end()};
}

/// The console bytes of the banner that every run of the program begins with.
inline std::string banner() {
    return "\r\nOLVX:  Olvan Macro Program v3.00B\r\n"
           "Converts Olvan editor macros between binary and text files.\r\n";
}

/// The console form of a warning at a place.
inline std::string warning(int line, int column, const std::string& text) {
    return "\r\nOLVX Warning (" + std::to_string(line) + "," + std::to_string(column) +
           "):  " + text;
}

/// The console form of an error at a place, with its BEL.
inline std::string error(int line, int column, const std::string& text) {
    return "\r\nOLVX Error (" + std::to_string(line) + "," + std::to_string(column) +
           "):  " + text + "\a";
}

/// The console form of an error without a place.
inline std::string error(const std::string& text) {
    return "\r\nOLVX Error:  " + text + "\a";
}

}  // namespace olvx::testing
