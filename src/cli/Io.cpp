/*
 * Holds the input and output shared by the commands: formatted text to standard output (say) and
 * standard error (tell, fail), output files, and input from a file or standard input up to a size
 * limit. Failures are reported here, at the point where they are found, and callers get only an
 * empty or false result, so they need not print a message again. readInput is a loop over
 * InputFile, which serves callers that want the data piece by piece.
 */
#include "Io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/platform/Process.h"

namespace orvane::cli {

namespace {

// Formats twice, once to measure and once to write, so no length is fixed in advance. The first
// pass uses up `args`, hence the copy for the second. A format that fails gives a negative length
// and is written as empty text.
void print(std::FILE* stream, const char* format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    // The extra byte is for the terminator, which lands in the place a std::string keeps for it
    // behind its last character.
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

// Only 1 takes the singular, so zero reads "0 edits".
std::string counted(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Returns 1 so that a command can report and leave in one statement, `return fail(...)`.
int fail(const std::string& message) {
    tell("orvane-cli: %s\n", message.c_str());
    return 1;
}

// Adds three of the program's own files to the inputs, so the rules cover them along with whatever
// the command itself reads.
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
    // commit runs only if the whole text was written; a failure of either is reported from the
    // same error.
    if (!out->write(text) || !out->commit()) return fail(out->error()), false;
    return true;
}

std::optional<InputFile> InputFile::open(const std::string& path, std::size_t limit,
                                         const char* what) {
    InputFile input(path == "-" ? "standard input" : path, limit, what);
    // Standard input returns with neither a file nor a size set. That is how read knows to use
    // stdin and why remaining has no answer for it.
    if (path == "-") return input;
    using core::platform::Failure;
    core::platform::OpenOptions options;
    options.regularOnly = true;
    Failure why = Failure::None;
    input.m_file = core::platform::File::open(path, options, &why);
    if (!input.m_file) {
        // The path is looked at again only to word the message: a directory and other files that
        // are not regular are named as such.
        const core::platform::PathInfo info = core::platform::inspect(path);
        if (why == Failure::NotRegular || info.directory)
            fail(path + (info.directory ? ": is a directory" : ": not a regular file"));
        else
            fail(why == Failure::Missing ? core::fileProblem(path, why)
                                         : path + ": cannot be read");
        return std::nullopt;
    }
    input.m_size = input.m_file->size();
    if (!input.m_size) return fail(path + ": cannot be read"), std::nullopt;
    // Refuses a file that is too large before any of it is read. read counts as well, because a
    // file can grow and standard input has no size to test.
    if (*input.m_size > limit)
        return fail(path + ": larger than any " + std::string(what)), std::nullopt;
    return input;
}

std::optional<std::size_t> InputFile::read(std::span<char> into) {
    // One byte past the limit is asked for, so that a longer file is known for what it is.
    const std::uint64_t allowed = m_limit + 1 - m_read;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), allowed));
    std::optional<std::size_t> n;
    if (m_file) {
        n = m_file->readSome(m_read, into.data(), want);
    } else {
        n = std::fread(into.data(), 1, want, stdin);
        // fread gives 0 both at the end and on an error, and only ferror tells them apart. Bytes
        // that arrived before an error are still handed on.
        if (*n == 0 && std::ferror(stdin)) n.reset();
    }
    if (!n) return fail(m_path + ": cannot be read"), std::nullopt;
    m_read += *n;
    if (m_read > m_limit) return fail(m_path + ": larger than any " + m_what), std::nullopt;
    return n;
}

std::optional<std::uint64_t> InputFile::remaining() const {
    if (!m_size) return std::nullopt;
    // A file that grew after it was opened can have given more than m_size; the unsigned
    // difference would then wrap to a huge number.
    return *m_size > m_read ? *m_size - m_read : 0;
}

std::optional<std::string> readInput(const std::string& path, std::size_t limit, const char* what) {
    auto input = InputFile::open(path, limit, what);
    if (!input) return std::nullopt;
    std::string text;
    for (;;) {
        const std::size_t at = text.size();
        // Makes room for 64 KiB more, then cuts the text back to what arrived. A short read does
        // not end the loop, since a pipe may deliver less than asked; only 0 bytes do.
        text.resize(at + (1 << 16));
        const auto n = input->read(std::span<char>(text.data() + at, 1 << 16));
        if (!n) return std::nullopt;
        text.resize(at + *n);
        if (*n == 0) return text;
    }
}

}  // namespace orvane::cli
