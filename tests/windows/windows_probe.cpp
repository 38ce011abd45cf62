// A Windows program for the tests: attaches to the console of the running
// program of the given name and prints what that console shows and how it
// is set, for the tests to read from Linux:
//
//   windows_probe NAME.exe
//
//   processes N              the programs attached to the console, this one included
//   title TEXT
//   modes INPUT OUTPUT       in hex, the output's of the screen shown
//   code-pages INPUT OUTPUT
//   buffer COLUMNS ROWS
//   window LEFT TOP RIGHT BOTTOM
//   cursor ROW COLUMN VISIBLE SIZE      1-based, within the window
//   colour N RRGGBB          the sixteen entries of the colour table
//   text ROW TEXT            each row of the window, in UTF-8, trailing blanks dropped
//   attributes ROW HEX...    each cell's attributes, two hex digits a cell
//
// It sets no mode and ignores Ctrl-C and Ctrl-Break while attached; it exits
// with status 1 where no such program runs or its console cannot be read.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

DWORD processNamed(const wchar_t* name) {
    HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(all, &entry); more; more = Process32NextW(all, &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    CloseHandle(all);
    return found;
}

std::string utf8(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const DWORD pid = processNamed(argv[1]);
    // Attaching may put the console in place of the standard handles.
    HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (pid == 0 || !AttachConsole(pid)) return 1;
    SetConsoleCtrlHandler(nullptr, TRUE);
    HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(out, &info)) return 1;
    std::string text;
    char line[256];
    DWORD processes[16];
    std::snprintf(line, sizeof line, "processes %lu\n", GetConsoleProcessList(processes, 16));
    text += line;
    wchar_t title[1024] = {};
    GetConsoleTitleW(title, 1024);
    text += "title " + utf8(title) + "\n";
    DWORD inputMode = 0, outputMode = 0;
    GetConsoleMode(in, &inputMode);
    GetConsoleMode(out, &outputMode);
    std::snprintf(line, sizeof line, "modes %lx %lx\ncode-pages %u %u\n", inputMode, outputMode, GetConsoleCP(),
                  GetConsoleOutputCP());
    text += line;
    const SMALL_RECT w = info.srWindow;
    std::snprintf(line, sizeof line, "buffer %d %d\nwindow %d %d %d %d\n", info.dwSize.X, info.dwSize.Y, w.Left, w.Top,
                  w.Right, w.Bottom);
    text += line;
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(out, &cursor);
    std::snprintf(line, sizeof line, "cursor %d %d %d %lu\n", info.dwCursorPosition.Y - w.Top + 1,
                  info.dwCursorPosition.X - w.Left + 1, cursor.bVisible ? 1 : 0, cursor.dwSize);
    text += line;
    for (int c = 0; c < 16; ++c) {
        const COLORREF rgb = info.ColorTable[c];
        std::snprintf(line, sizeof line, "colour %d %02X%02X%02X\n", c, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        text += line;
    }
    const int columns = w.Right - w.Left + 1;
    for (int r = w.Top; r <= w.Bottom; ++r) {
        std::wstring characters(static_cast<std::size_t>(columns), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(out, characters.data(), columns, {w.Left, static_cast<SHORT>(r)}, &got);
        std::basic_string<WORD> cells(static_cast<std::size_t>(columns), 0);
        ReadConsoleOutputAttribute(out, cells.data(), columns, {w.Left, static_cast<SHORT>(r)}, &got);
        characters.erase(characters.find_last_not_of(L' ') + 1);
        std::snprintf(line, sizeof line, "text %d ", r - w.Top + 1);
        text += line + utf8(characters) + "\n";
        std::snprintf(line, sizeof line, "attributes %d ", r - w.Top + 1);
        text += line;
        for (WORD a : cells) {
            std::snprintf(line, sizeof line, "%02X", a & 0xFF);
            text += line;
        }
        text += "\n";
    }
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}
