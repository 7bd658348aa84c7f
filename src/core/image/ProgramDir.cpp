#include "image/ProgramDir.h"

#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/Process.h"

namespace orvane::core {
namespace {
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && platform::isSeparator(dir.back())) dir.pop_back();
    return dir;
}
}  // namespace

std::string programDirectory(const std::string& homeOption) {
    if (!homeOption.empty()) return withoutTrailingSlash(homeOption);
    if (std::string env = platform::environment("ORVANE_HOME"); !env.empty())
        return withoutTrailingSlash(env);
    if (std::string exe = platform::executableDirectory(); !exe.empty())
        return withoutTrailingSlash(exe);
    std::error_code ec;
    const std::u8string here = std::filesystem::current_path(ec).u8string();
    return withoutTrailingSlash(std::string(here.begin(), here.end()));
}

}  // namespace orvane::core
