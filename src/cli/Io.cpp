#include "Io.h"

#include <cstdarg>
#include <cstdio>

#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/platform/Process.h"
#include "core/text/Gbk.h"

namespace orvane::cli {

namespace {

void print(std::FILE* stream, const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    core::platform::writeText(stream, text);
}

}  // namespace

void say(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    print(stdout, format, args);
    va_end(args);
}

void tell(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    print(stderr, format, args);
    va_end(args);
}

int fail(const std::string& message) {
    tell("orvane-cli: %s\n", message.c_str());
    return 1;
}

core::OutputRules outputRules(std::vector<std::string> inputs, bool force) {
    const std::string home = core::programDirectory();
    for (const char* own : {"CharList.txt", "EnemyList.txt", "Location.ini"})
        inputs.push_back(home + "/" + own);
    return {std::move(inputs), force};
}

bool writeOutput(const std::string& path, const core::OutputRules& rules, const std::string& text) {
    std::string error;
    auto out = core::OutputFile::create(path, rules, error);
    if (!out) return fail(error), false;
    if (!out->write(text) || !out->commit()) return fail(out->error()), false;
    return true;
}

std::optional<std::string> readInput(const std::string& path, std::size_t limit, const char* what) {
    std::string text;
    if (path == "-") {
        char piece[1 << 16];
        std::size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, stdin)) > 0) {
            text.append(piece, n);
            if (text.size() > limit) {
                fail(std::string("standard input: larger than any ") + what);
                return std::nullopt;
            }
        }
        if (std::ferror(stdin)) {
            fail("standard input: cannot be read");
            return std::nullopt;
        }
        return text;
    }
    const core::platform::PathInfo info = core::platform::inspect(path);
    if (info.failure == core::platform::Failure::Missing)
        return fail(core::fileProblem(path, info.failure)), std::nullopt;
    if (info.directory) return fail(path + ": is a directory"), std::nullopt;
    if (!info.regular) return fail(path + ": not a regular file"), std::nullopt;
    if (info.size > limit) return fail(path + ": larger than any " + what), std::nullopt;
    auto bytes = core::readFileBytes(path);
    if (!bytes || bytes->size() > limit) return fail(path + ": cannot be read"), std::nullopt;
    return bytes;
}

}  // namespace orvane::cli
