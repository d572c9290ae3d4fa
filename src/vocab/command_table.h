// The editor's command names and the one-byte opcodes that stand for them in a macro body.
//
// Both macro file formats share this vocabulary: the compiler turns a written command name into
// its opcode and the text writer turns an opcode back into its name. Every opcode is fixed by the
// binary macro file format.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "olvx/operand.h"

namespace olvx {

/// What follows an opcode in a macro body: nothing, one character byte, or a 2-byte jump
/// offset (little-endian, counted from its own first byte).
enum class OperandShape : std::uint8_t { None, Character, JumpOffset };

/// The operand of a shape as the library and the reference lists name it.
constexpr Operand namedOperand(OperandShape shape) {
    return shape == OperandShape::Character    ? Operand::Character
           : shape == OperandShape::JumpOffset ? Operand::Label
                                               : Operand::None;
}

/// The body bytes an operand of each shape takes.
constexpr std::size_t operandSize(OperandShape shape) {
    return shape == OperandShape::Character ? 1 : shape == OperandShape::JumpOffset ? 2 : 0;
}

struct CommandEntry {
    std::string_view name;  ///< as the text macro file writes it; at most 25 letters and digits
    std::uint8_t opcode;
    OperandShape operand = OperandShape::None;
};

inline constexpr std::size_t kCommandCount = 197;
/// The highest opcode; a command byte above it is not a command of the table.
inline constexpr unsigned kMaxOpcode = 201;

// Opcodes with a role of their own in the file formats. The tests check them against the table.
inline constexpr std::uint8_t kOpInputCh = 40;  ///< the next body byte is a literal character
inline constexpr std::uint8_t kOpLiteral = 43;
inline constexpr std::uint8_t kOpReturn = 44;      ///< closes the count after kOpRepeatCmd
inline constexpr std::uint8_t kOpMacroBegin = 92;  ///< opens a body longer than one byte
inline constexpr std::uint8_t kOpMacroRecord = 94;
inline constexpr std::uint8_t kOpUnknownCommand = 128;
inline constexpr std::uint8_t kOpJFalse = 156;  ///< followed by a 2-byte jump offset
inline constexpr std::uint8_t kOpJTrue = 157;   ///< followed by a 2-byte jump offset
inline constexpr std::uint8_t kOpJump = 158;    ///< followed by a 2-byte jump offset
inline constexpr std::uint8_t kOpRepeatCmd = 159;
inline constexpr std::uint8_t kOpIsCurrChar = 200;  ///< followed by one character byte

/// Every command, in ascending order of the lower-case forms of the names (byte by byte), which
/// is the order findCommand searches. Opcodes 54, 65, 81, 119 and 127 have no entry.
inline constexpr std::array<CommandEntry, kCommandCount> CommandTable = {{
    {"", 187},  // the empty name sorts first
    {"AddLine", 30},
    {"Align", 31},
    {"AltWordSet", 149},
    {"AppendScrbuff", 47},
    {"AsciiChart", 20},
    {"Backspace", 32},
    {"BegFile", 0},
    {"BegLine", 1},
    {"BegScreen", 2},
    {"CenterLine", 154},
    {"ChangeFilename", 66},
    {"CloseWindow", 84},
    {"Copy", 48},
    {"CopyBlock", 49},
    {"CopyOverBlock", 140},
    {"CurrentFilename", 130},
    {"CursorDown", 3},
    {"CursorLeft", 4},
    {"CursorRight", 5},
    {"CursorUp", 6},
    {"Cut", 50},
    {"DefaultWordSet", 150},
    {"DelCh", 33},
    {"DeleteBlock", 51},
    {"DelLine", 34},
    {"DelLtWord", 35},
    {"DelRtWord", 36},
    {"DelScrbuff", 194},
    {"DelToEol", 37},
    {"Dos", 115},
    {"DropAnchor", 52},
    {"DupLine", 38},
    {"EditFile", 67},
    {"EndFile", 7},
    {"EndLine", 8},
    {"EndPara", 147},
    {"EndScreen", 9},
    {"Escape", 118},
    {"ExecuteScrap", 133},
    {"Exit", 68},
    {"File", 69},
    {"FillBlock", 155},
    {"Find", 107},
    {"FindReplace", 108},
    {"FirstNonWhite", 167},
    {"Flip", 144},
    {"GetPrev", 39},
    {"GetScrbuff", 53},
    {"GExit", 71},
    {"GFile", 72},
    {"GoBack", 164},
    {"GotoBlockBeg", 11},
    {"GotoBlockEnd", 10},
    {"GotoColumn", 152},
    {"GotoLine", 12},
    {"GPQuit", 73},
    {"GrabScreen", 163},
    {"GrowWindow", 85},
    {"GSave", 74},
    {"HalfPgDn", 13},
    {"HalfPgUp", 14},
    {"HorizontalWindow", 86},
    {"InputCh", 40, OperandShape::Character},
    {"InsertDate", 131},
    {"InsertLine", 41},
    {"InsertTime", 132},
    {"isBegLine", 177},
    {"isCurrChar", 200, OperandShape::Character},
    {"isCursorInBlock", 182},
    {"isEmptyLine", 179},
    {"isEndLine", 178},
    {"isFirstLine", 181},
    {"isLastLine", 180},
    {"JFalse", 156, OperandShape::JumpOffset},
    {"JoinLine", 42},
    {"JTrue", 157, OperandShape::JumpOffset},
    {"Jump", 158, OperandShape::JumpOffset},
    {"KillFile", 75},
    {"LineDown", 15},
    {"LineUp", 16},
    {"ListFiles", 166},
    {"Literal", 43},
    {"Lower", 143},
    {"MacroBegin", 92},
    {"MacroQuit", 190},
    {"MacroQuitFalse", 192},
    {"MacroQuitTrue", 191},
    {"MacroRead", 93},
    {"MacroRecord", 94},
    {"MacroWrite", 95},
    {"MainMenu", 120},
    {"MakeBotOfScreen", 17},
    {"MakeCtrOfScreen", 18},
    {"MakeTopOfScreen", 19},
    {"MarkBlockBegin", 55},
    {"MarkBlockEnd", 56},
    {"MarkCharacter", 138},
    {"MarkColumn", 139},
    {"MarkLine", 57},
    {"MarkWord", 58},
    {"Match", 121},
    {"MoveBlock", 59},
    {"NewFile", 70},
    {"NextFile", 76},
    {"NextPara", 145},
    {"NextWindow", 87},
    {"OneWindow", 88},
    {"PageDown", 21},
    {"PageUp", 22},
    {"Paste", 60},
    {"PasteOver", 141},
    {"Pause", 148},
    {"PQuit", 77},
    {"PrevFile", 78},
    {"PrevPara", 146},
    {"PrevPosition", 23},
    {"PrevWindow", 89},
    {"PrintAll", 96},
    {"PrintBlock", 97},
    {"PrintEject", 98},
    {"Purge", 165},
    {"QuickHelp", 122},
    {"Quit", 79},
    {"ReadBlock", 80},
    {"RepeatCmd", 159},
    {"RepeatFind", 109},
    {"ResizeWindow", 153},
    {"RestoreSettings", 176},
    {"Return", 44},
    {"SaveFile", 82},
    {"SaveSettings", 175},
    {"ScreenLeft", 24},
    {"ScreenRight", 25},
    {"ScrollDown", 26},
    {"ScrollUp", 27},
    {"SetAutoIndentMode", 169},
    {"SetCtabwidth", 102},
    {"SetEGA25", 137},
    {"SetEGA43", 136},
    {"SetInsMode", 168},
    {"SetPrintBotMargin", 160},
    {"SetPrintDevice", 184},
    {"SetPrintLeftMargin", 99},
    {"SetPrintLineSpacing", 186},
    {"SetPrintPageSize", 100},
    {"SetPrintTopMargin", 161},
    {"SetPtabWidth", 101},
    {"SetRmargin", 123},
    {"SetScreenOff", 174},
    {"SetScreenOn", 173},
    {"SetSoundOff", 172},
    {"SetSoundOn", 171},
    {"SetTabType", 199},
    {"SetVarTabStops", 196},
    {"SetWordWrapMode", 170},
    {"Shell", 124},
    {"ShiftLeft", 61},
    {"ShiftRight", 62},
    {"ShowEntryScreen", 129},
    {"ShrinkWindow", 90},
    {"Sort", 151},
    {"SpacesToTabs", 189},
    {"SplitLine", 45},
    {"StoreScrbuff", 63},
    {"TabLt", 103},
    {"TabRt", 104},
    {"TabsToSpaces", 188},
    {"ToggleBakups", 110},
    {"ToggleBoxDraw", 116},
    {"ToggleBoxType", 117},
    {"ToggleCenterFinds", 201},
    {"ToggleEGA43", 135},
    {"ToggleEnterMatching", 111},
    {"ToggleIndent", 112},
    {"ToggleInsert", 113},
    {"TogglePrintLineNumbers", 185},
    {"TogglePrintPause", 193},
    {"ToggleShowCurrChar", 183},
    {"ToggleSmartTabs", 134},
    {"ToggleSortCaseInsensitive", 197},
    {"ToggleSortDescending", 198},
    {"ToggleSwap", 162},
    {"ToggleTabsExpand", 106},
    {"ToggleTabsOut", 105},
    {"ToggleVarTabs", 195},
    {"ToggleWordWrap", 114},
    {"UndoCursorline", 125},
    {"UnKill", 46},
    {"UnknownCommand", 128},
    {"UnmarkBlock", 64},
    {"Upper", 142},
    {"WordLeft", 28},
    {"WordRight", 29},
    {"WrapPara", 126},
    {"WriteBlock", 83},
    {"ZoomWindow", 91},
}};

namespace detail {
constexpr std::array<OperandShape, kMaxOpcode + 1> buildOperandShapes() {
    std::array<OperandShape, kMaxOpcode + 1> shapes{};
    for (const CommandEntry& entry : CommandTable) shapes[entry.opcode] = entry.operand;
    return shapes;
}
inline constexpr std::array<OperandShape, kMaxOpcode + 1> kOperandShapes = buildOperandShapes();
}  // namespace detail

/// The operand that follows `opcode` in a body, as the table gives it; None for an opcode
/// without an entry or above kMaxOpcode.
constexpr OperandShape operandShape(unsigned opcode) {
    return opcode <= kMaxOpcode ? detail::kOperandShapes[opcode] : OperandShape::None;
}

/// JFalse, JTrue and Jump: followed in a body by a 2-byte jump offset.
constexpr bool isJumpOpcode(unsigned opcode) {
    return operandShape(opcode) == OperandShape::JumpOffset;
}

static_assert(operandShape(kOpInputCh) == OperandShape::Character &&
                  operandShape(kOpIsCurrChar) == OperandShape::Character &&
                  isJumpOpcode(kOpJFalse) && isJumpOpcode(kOpJTrue) && isJumpOpcode(kOpJump),
              "the operand shapes of the table must match the opcodes with a role of their own");

/// Entry index of `name` compared without regard to ASCII case, or -1 when no entry has that
/// name. The empty name finds entry 0.
int findCommand(std::string_view name);

/// A name to look up by findCommandKey: its letters already in lower case, and zero bytes after
/// it up to kSize. `length` is the name's length; one above the longest command name finds
/// nothing, whatever the bytes hold.
struct CommandKey {
    static constexpr std::size_t kSize = 32;
    /// One byte more than kSize, so that a builder may store one past the last it keeps.
    std::array<unsigned char, kSize + 1> bytes{};
    std::size_t length = 0;
};

namespace detail {

/// The 8 bytes of a key from `p` on as one number, the first byte lowest, on every host.
constexpr std::uint64_t keyWord(const unsigned char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!std::is_constant_evaluated()) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            return word;
        }
    }
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
    return word;
}

/// The look-up of command names is a perfect hash, which command_table.cpp finds at compile
/// time: a slot for every name and no two names in one, so that a name is looked for in one
/// slot alone. The hash takes the first 16 bytes and the length: no two names have both alike,
/// and the bytes after them are compared all the same.
inline constexpr unsigned kCommandSlotBits = 12;
inline constexpr std::size_t kLongestCommandName = 25;

constexpr std::size_t commandSlotOf(std::uint64_t first, std::uint64_t second, std::size_t length,
                                    std::uint64_t seed) {
    std::uint64_t h = (first ^ seed) * 0x9E3779B97F4A7C15ull;
    h ^= (second + length) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<std::size_t>(h >> (64 - kCommandSlotBits));
}

extern const std::uint64_t kCommandSeed;
/// Entry index + 1 for each slot; 0 for a slot that no name has.
extern const std::array<std::uint8_t, std::size_t{1} << kCommandSlotBits> kCommandSlots;
/// The names of the table in lower case, zero-padded as keys are, as words, and their lengths.
extern const std::array<std::array<std::uint64_t, CommandKey::kSize / 8>, kCommandCount>
    kCommandWords;
extern const std::array<std::uint8_t, kCommandCount> kCommandLengths;

}  // namespace detail

/// Entry index of the lower-case name held by `key`, or -1: one hash, one table slot and one
/// comparison of the padded bytes. Inline: it is the look-up of nearly every word.
inline int findCommandKey(const CommandKey& key) {
    if (key.length > detail::kLongestCommandName) return -1;
    std::array<std::uint64_t, CommandKey::kSize / 8> words{};
    for (std::size_t w = 0; w < words.size(); ++w)
        words[w] = detail::keyWord(key.bytes.data() + 8 * w);
    const int index = detail::kCommandSlots[detail::commandSlotOf(words[0], words[1], key.length,
                                                                  detail::kCommandSeed)] -
                      1;
    if (index < 0) return -1;
    const auto& name = detail::kCommandWords[static_cast<std::size_t>(index)];
    std::uint64_t differ = key.length ^ detail::kCommandLengths[static_cast<std::size_t>(index)];
    for (std::size_t w = 0; w < words.size(); ++w) differ |= name[w] ^ words[w];
    return differ == 0 ? index : -1;
}

/// The entry whose opcode is `opcode`, or nullptr when there is none (54, 65, 81, 119, 127 and
/// anything above kMaxOpcode). Opcode 187 gives the entry with the empty name.
const CommandEntry* commandByOpcode(unsigned opcode);

}  // namespace olvx
