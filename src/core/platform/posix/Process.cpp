/*
 * Implements the process and stream helpers on POSIX, where arguments, environment values and
 * terminal output pass through as plain bytes.
 */
#include "core/platform/Process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace orvane::core::platform {

std::vector<std::string> commandLine(int argc, char** argv) { return {argv, argv + argc}; }

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)); }

bool isWideConsole(std::FILE*) { return false; }

bool writeText(std::FILE* stream, std::string_view text) {
    // True means the stream took every byte; buffered bytes can still fail at a later flush.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

void prepareConsole() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace orvane::core::platform
