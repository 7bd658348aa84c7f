#include "image/ProgramDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvane::core {
namespace {
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}
}  // namespace

std::string programDirectory(const std::string& homeOption) {
    if (!homeOption.empty()) return withoutTrailingSlash(homeOption);
    if (const char* env = std::getenv("ORVANE_HOME"); env && *env) return withoutTrailingSlash(env);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return withoutTrailingSlash(std::filesystem::current_path(ec).string());
    return withoutTrailingSlash(exe.parent_path().string());
}

}  // namespace orvane::core
