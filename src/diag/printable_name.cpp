// File names as messages show them.
#include "diag/printable_name.h"

namespace olvx {

std::string printableName(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) c = '?';
    }
    return shown;
}

}  // namespace olvx
