// A Windows program that keeps a file open for reading while the tests run olvx.exe
// beside it: hold_file.exe <all|read> <file>.
//
// "all" shares the file for reading, writing and deleting (as most programs open a file they
// read), "read" for reading alone. Writes "open" once the file is open, then waits until its
// standard input ends, then reads the file through the handle it holds, writes what it read,
// and exits 0 (2 when the file could not be opened).
#include <windows.h>

#include <string>

namespace {

void put(HANDLE out, const std::string& text) {
    DWORD written = 0;
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (argc != 3) {
        put(out, "usage: hold_file <all|read> <file>\n");
        return 2;
    }
    DWORD share = std::string(argv[1]) == "all"
                      ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                      : FILE_SHARE_READ;
    HANDLE file = CreateFileA(argv[2], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        put(out, "failed " + std::to_string(GetLastError()) + "\n");
        return 2;
    }
    put(out, "open\n");
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    std::string content;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    put(out, content);
    return 0;
}
