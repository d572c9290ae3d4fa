// Letter case of the names in text macro files, which are taken without regard
// to it: only the ASCII letters A to Z and a to z change.
#pragma once

namespace olvx {

constexpr char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
constexpr char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

}  // namespace olvx
