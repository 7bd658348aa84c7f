/*
 * Checks output paths, writes the bytes and puts the finished file in place. create() picks the
 * route that write() and commit() then follow: a set m_stream means standard output or the null
 * device, otherwise the bytes go to the private file in m_file. The order is create(), the writes,
 * then one commit(), which closes m_file. m_temp and m_done tell the destructor whether a private
 * file is still to be removed.
 */
#include "core/files/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <string_view>

#include "core/image/ImageSize.h"
#include "core/platform/Process.h"

namespace orvane::core {

namespace {

bool isStandardOutput(const std::string& path) { return path == "-"; }

// Outputs written straight through, with no private file: standard output and the null device.
bool isStream(const std::string& path) {
    return isStandardOutput(path) || platform::isNullDevice(path);
}

}  // namespace

// NotRegular needs a second look at the path, since the failure alone does not tell a directory
// from a pipe or a device.
std::string fileProblem(const std::string& path, platform::Failure failure) {
    switch (failure) {
        case platform::Failure::Missing:
            return path + ": no such file";
        case platform::Failure::Locked:
            return path + ": in use by another process";
        case platform::Failure::NotRegular: {
            const platform::PathInfo info = platform::inspect(path);
            return path + (info.directory ? ": is a directory" : ": not a regular file");
        }
        case platform::Failure::Exists:
            return path + ": already exists";
        default:
            return path + ": cannot be read";
    }
}

namespace {

// With 18 digits at most the value fits 64 bits, so std::stoull cannot throw on a number that
// passes here.
bool allDigits(std::string_view s) {
    return !s.empty() && s.size() <= 18 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void removeFilesOfEndedProcesses(const std::string& dir, const std::string& prefix,
                                 const std::function<bool(std::string_view)>& tailIsOurs) {
    for (const std::string& entry : platform::namesIn(dir)) {
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view rest = std::string_view(entry).substr(prefix.size());
        // For the prefix ".out.txt.part-" and the entry ".out.txt.part-4312-0", rest is "4312-0",
        // digits is 4 and the tail is "-0". When rest is all digits, find_first_not_of gives npos,
        // which min turns into the length.
        const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
        if (!allDigits(rest.substr(0, digits)) || !tailIsOurs(rest.substr(digits))) continue;
        const std::uint64_t number = std::stoull(std::string(rest.substr(0, digits)));
        // unsigned long has 32 bits on Windows: without this check the cast would wrap a larger
        // number into some other process's number.
        if (number > std::numeric_limits<unsigned long>::max()) continue;
        const auto pid = static_cast<unsigned long>(number);
        // One of a process still running (this one included) is its own.
        if (pid == platform::processId() || platform::processRunning(pid)) continue;
        platform::removeFile(dir + entry);
    }
}

namespace {

// The private files of `name` in `dir` (ending in a separator, or empty) left by processes that
// are gone: killed while writing, they never committed or removed them. They are ours by their
// name, ".NAME.part-PID-N".
void removeStalePrivateFiles(const std::string& dir, const std::string& name) {
    removeFilesOfEndedProcesses(dir, "." + name + ".part-", [](std::string_view tail) {
        return tail.size() > 1 && tail[0] == '-' && allDigits(tail.substr(1));
    });
}

}  // namespace

std::optional<std::string> outputProblem(const std::string& path, const OutputRules& rules) {
    if (isStream(path)) return std::nullopt;
    if (path.empty()) return std::string("an empty output path");
    for (const std::string& input : rules.inputs) {
        if (input == path || platform::sameFile(input, path))
            return path + ": is also an input of the command; it was not overwritten";
    }
    const platform::PathInfo info = platform::inspect(path);
    // Only what is known to be there is judged: a name another program is replacing this very
    // moment (as parallel exports to one patch do) has nothing there to protect.
    if (info.failure != platform::Failure::None) return std::nullopt;
    if (info.directory) return path + ": is a directory";
    if (!info.regular) return path + ": not a regular file; it was not overwritten";
    if (!rules.force && baseOffsetForSize(info.size) >= 0)
        return path + ": is a disc image; it was not overwritten (--force replaces it)";
    return std::nullopt;
}

std::optional<OutputFile> OutputFile::create(const std::string& path, const OutputRules& rules,
                                             std::string& error) {
    if (auto problem = outputProblem(path, rules)) {
        error = *problem;
        return std::nullopt;
    }
    OutputFile out(path, rules);
    if (isStandardOutput(path)) {
        // m_ownStream stays false, so the destructor leaves stdout open for the rest of the
        // program.
        out.m_stream = stdout;
        return out;
    }
    if (isStream(path)) {
        out.m_stream = platform::openStream(path, "wb");
        out.m_ownStream = true;
        if (!out.m_stream) {
            error = path + ": cannot be written";
            return std::nullopt;
        }
        return out;
    }
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = platform::lastSeparator(path);
    // The private file shares the target's directory, so the final rename stays within one file
    // system. For "maps/out.txt" in process 4312, with the counter at 0, its name is
    // "maps/.out.txt.part-4312-0"; a bare file name leaves dir empty.
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    removeStalePrivateFiles(dir, name);
    platform::OpenOptions options;
    options.access = platform::Access::Write;
    options.disposition = platform::Disposition::CreateNew;
    // CreateNew never opens a file that is already there. A taken name, such as one left under a
    // reused process number, costs one attempt and the next counter value is tried; any other
    // failure ends the loop at once.
    for (int attempt = 0; !out.m_file && attempt < 100; ++attempt) {
        out.m_temp = dir + "." + name + ".part-" + std::to_string(platform::processId()) + "-" +
                     std::to_string(counter++);
        platform::Failure why = platform::Failure::None;
        std::string message;
        out.m_file = platform::File::open(out.m_temp, options, &why, &message);
        if (!out.m_file && why != platform::Failure::Exists) {
            error =
                path + ": cannot be written (" + (message.empty() ? "no access" : message) + ")";
            // No file was opened under this name, so it is cleared: the destructor would otherwise
            // delete something this object did not make.
            out.m_temp.clear();
            return std::nullopt;
        }
    }
    if (!out.m_file) {
        error = path + ": cannot be written";
        out.m_temp.clear();
        return std::nullopt;
    }
    return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_rules(std::move(other.m_rules)),
      m_temp(std::move(other.m_temp)),
      m_file(std::move(other.m_file)),
      m_stream(other.m_stream),
      m_ownStream(other.m_ownStream),
      m_written(other.m_written),
      m_done(other.m_done),
      m_error(std::move(other.m_error)) {
    // A moved-from optional still holds a value and a moved-from string may keep its text, so both
    // are emptied by hand. create() returns through this constructor, and the source's destructor
    // must neither delete the private file nor close the stream.
    other.m_temp.clear();
    other.m_file.reset();
    other.m_stream = nullptr;
    other.m_ownStream = false;
    other.m_done = true;
}

OutputFile::~OutputFile() {
    if (m_ownStream && m_stream) std::fclose(m_stream);
    // After a commit() that failed on a private file, m_done is still false and m_temp still set,
    // so that file is removed here too, even when m_file is already gone.
    if (m_done || m_temp.empty()) return;
    // Never committed: the private file goes, the target stays as it was.
    if (m_file) m_file->close();
    platform::removeFile(m_temp);
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (m_stream) {
        // Standard output may be a Windows console, which takes text as UTF-16.
        const bool ok =
            m_stream == stdout
                ? platform::writeText(stdout,
                                      {reinterpret_cast<const char*>(bytes.data()), bytes.size()})
                : std::fwrite(bytes.data(), 1, bytes.size(), m_stream) == bytes.size();
        if (ok) return true;
        m_error =
            (m_stream == stdout ? std::string("standard output") : m_path) + ": cannot be written";
        return false;
    }
    // m_written is also the next offset, and it moves on only after a successful write.
    if (!m_file->writeAt(m_written, bytes.data(), bytes.size())) {
        m_error = m_path + ": cannot be written (" + m_file->error() + ")";
        return false;
    }
    m_written += bytes.size();
    return true;
}

bool OutputFile::commit() {
    if (m_stream) {
        m_done = true;
        if (std::fflush(m_stream) == 0) return true;
        m_error =
            (m_stream == stdout ? std::string("standard output") : m_path) + ": cannot be written";
        return false;
    }
    bool ok = m_file->sync();
    // close() is the left operand so that it runs even after a failed sync(); the other way round
    // && would skip it.
    ok = m_file->close() && ok;
    m_file.reset();
    if (!ok) {
        m_error = m_path + ": cannot be written (the data could not be forced to the disk)";
        return false;
    }
    // Something may have been put at the target since the first look (another program, a link
    // to an input): the same rules once more, just before the rename.
    if (auto problem = outputProblem(m_path, m_rules)) {
        m_error = *problem;
        return false;
    }
    if (!platform::replaceFile(m_temp, m_path)) {
        m_error = m_path + ": cannot be written (it could not be put in place)";
        return false;
    }
    const std::size_t slash = platform::lastSeparator(m_path);
    // The rename is a change to the directory, which needs its own sync to outlast a power cut.
    // The target is already replaced by now, so this step does not affect the result.
    platform::syncDirectory(slash == std::string::npos ? "." : m_path.substr(0, slash + 1));
    m_done = true;
    return true;
}

}  // namespace orvane::core
