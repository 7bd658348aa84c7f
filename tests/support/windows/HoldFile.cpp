// Holds a file open the way another program would, for the tests of the exclusive access:
//   HoldFile exclusive|shared PATH
// "exclusive" opens with share mode 0 (a second editor), "shared" lets others read and write.
// Writes '1' to stdout once the file is open ('0' when it cannot be), then keeps it open until
// stdin ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const bool exclusive = std::wcscmp(argv[1], L"exclusive") == 0;
    const HANDLE file = ::CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE,
                                      exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const char ok = file == INVALID_HANDLE_VALUE ? '0' : '1';
    DWORD n = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &ok, 1, &n, nullptr);
    char c;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
    }
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    return ok == '1' ? 0 : 1;
}
