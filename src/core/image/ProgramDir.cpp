/*
 * Decides which directory serves as the program's home. programHomeBeside gathers the facts from
 * the environment and the disk, chooseHome ranks them without touching either, and the winner is
 * returned with the kind of place it is. Finding out may write to the disk: a probe file is made
 * and removed again, and a chosen user data directory is created.
 */
#include "core/image/ProgramDir.h"

#include <filesystem>
#include <system_error>

#include "core/platform/Files.h"
#include "core/platform/Process.h"

namespace orvane::core {
namespace {

// Stops at one character, so the root "/" stays as it is, while "/opt/x//" becomes "/opt/x".
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && platform::isSeparator(dir.back())) dir.pop_back();
    return dir;
}

// Going through u8string marks the bytes as UTF-8; a plain string would be read in the system's
// code page on Windows.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool isDirectory(const std::string& path) { return platform::inspect(path).directory; }

// PREFIX/share/orvane when `executableDir` is PREFIX/bin of an installed program.
std::string installedShare(const std::string& executableDir) {
    if (executableDir.empty()) return {};
    // "/usr/bin" gives "/usr/share/orvane"; where that is no directory the result is empty, which
    // programHomeBeside takes as not installed.
    const std::filesystem::path share = fsPath(executableDir).parent_path() / "share" / "orvane";
    const std::string dir = utf8(share.lexically_normal());
    return isDirectory(dir) ? withoutTrailingSlash(dir) : std::string{};
}

// Whether a file can be made in `dir`: tried, as permissions alone do not say it (a read-only
// mount, an administrator who may write anywhere, Windows' access lists).
bool canWriteIn(const std::string& dir) {
    // The process id keeps two running copies from using the same name, and CreateNew makes the
    // open fail on an existing file, so the file removed below is the one just made here.
    const std::string probe = dir + "/.orvane-write-test-" + std::to_string(platform::processId());
    platform::OpenOptions options;
    options.access = platform::Access::Write;
    options.disposition = platform::Disposition::CreateNew;
    options.noFollow = true;
    auto file = platform::File::open(probe, options);
    if (!file) return false;
    file->close();
    platform::removeFile(probe);
    return true;
}

std::string currentDirectory() {
    std::error_code ec;
    return utf8(std::filesystem::current_path(ec));
}

}  // namespace

Home chooseHome(const HomeFacts& facts) {
    if (!facts.option.empty()) return {withoutTrailingSlash(facts.option), HomeKind::Option};
    if (!facts.environment.empty())
        return {withoutTrailingSlash(facts.environment), HomeKind::Environment};
    // A program directory that cannot be written is still the answer when no user data directory
    // is known.
    if ((facts.installed || !facts.executableDirWritable) && !facts.userDataDir.empty())
        return {withoutTrailingSlash(facts.userDataDir), HomeKind::UserData};
    return {withoutTrailingSlash(facts.executableDir), HomeKind::Program};
}

std::string userDataDirectory() {
#ifdef _WIN32
    const std::string appData = platform::environment("APPDATA");
    return appData.empty() ? std::string{} : withoutTrailingSlash(appData) + "\\Orvane";
#else
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const std::string dataHome = platform::environment("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/')
        return withoutTrailingSlash(dataHome) + "/orvane";
    const std::string home = platform::environment("HOME");
    if (home.empty() || home.front() != '/') return {};
    return withoutTrailingSlash(home) + "/.local/share/orvane";
#endif
}

std::string sharedDataDirectory() { return installedShare(platform::executableDirectory()); }

Home programHome(const std::string& homeOption) {
    return programHomeBeside(platform::executableDirectory(), homeOption);
}

Home programHomeBeside(const std::string& executableDir, const std::string& homeOption) {
    HomeFacts facts;
    facts.option = homeOption;
    facts.environment = platform::environment("ORVANE_HOME");
    // An option or environment value already wins in chooseHome, so in that case the disk is left
    // alone and the other facts keep their defaults.
    if (facts.option.empty() && facts.environment.empty()) {
        facts.executableDir = executableDir;
        if (facts.executableDir.empty()) facts.executableDir = currentDirectory();
        facts.installed = !installedShare(facts.executableDir).empty();
        // Only asked when it decides something: the probe writes into the directory.
        if (!facts.installed) facts.executableDirWritable = canWriteIn(facts.executableDir);
        facts.userDataDir = userDataDirectory();
    }
    Home home = chooseHome(facts);
    if (home.kind == HomeKind::UserData) {
        // The error code keeps a failure from throwing; the home is returned whether or not the
        // directory could be made.
        std::error_code ec;
        std::filesystem::create_directories(fsPath(home.dir), ec);
    }
    return home;
}

std::string programDirectory(const std::string& homeOption) { return programHome(homeOption).dir; }

}  // namespace orvane::core
