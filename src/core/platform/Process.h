#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::core::platform {

// The command line as UTF-8 strings, the program's name first. On Windows `argv` is in the
// ANSI code page, which cannot hold every path (a Chinese path on a Western system); the
// wide command line is used there instead.
std::vector<std::string> commandLine(int argc, char** argv);

// The value of an environment variable as UTF-8; empty when it is not set.
std::string environment(const char* name);

// The local time of `t`.
std::tm localTime(std::time_t t);

// Whether the stream is a terminal (a console window on Windows).
bool isTerminal(std::FILE* stream);

// Whether the text written to `stream` goes to a console window that wants it as UTF-16 (never
// on POSIX systems, where a terminal takes UTF-8 bytes).
bool isWideConsole(std::FILE* stream);

// Writes UTF-8 `text` to `stream`: to a Windows console as UTF-16 (WriteConsoleW), so that
// Chinese and Japanese read right whatever its code page; anywhere else as the bytes they are.
// False when it could not be written.
bool writeText(std::FILE* stream, std::string_view text);

// Sets up the standard streams of a command-line program: bytes go out as written (no line-end
// translation, so that a dump is the same file on every system), and a write beyond a file
// size limit fails and is reported instead of ending the process halfway.
void prepareConsole();

}  // namespace orvane::core::platform
