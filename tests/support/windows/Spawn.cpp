#include "support/windows/Spawn.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <stdexcept>
#include <string>

#include "core/platform/windows/Wide.h"

namespace orvane::test {
namespace {

using orvane::core::platform::widen;

// The quoting that CommandLineToArgvW and the C runtime undo: backslashes are literal except
// before a quote, where they are doubled; the quote itself is escaped.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

std::wstring upper(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towupper(c); });
    return s;
}

// This process's environment with `added` put in, as the sorted block CreateProcessW takes.
std::wstring environmentBlock(const std::vector<std::string>& added) {
    std::map<std::wstring, std::wstring> vars;  // by the name in upper case
    auto put = [&vars](const std::wstring& entry) {
        const std::size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with '='
        if (eq == std::wstring::npos) return;
        vars[upper(entry.substr(0, eq))] = entry;
    };
    wchar_t* current = ::GetEnvironmentStringsW();
    for (const wchar_t* e = current; *e; e += wcslen(e) + 1) put(e);
    ::FreeEnvironmentStringsW(current);
    for (const std::string& e : added) put(widen(e));
    std::wstring block;
    for (const auto& [name, entry] : vars) {
        block += entry;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

}  // namespace

void makePipe(HANDLE ends[2], int inheritable) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!::CreatePipe(&ends[0], &ends[1], &sa, 0)) throw std::runtime_error("CreatePipe");
    ::SetHandleInformation(ends[1 - inheritable], HANDLE_FLAG_INHERIT, 0);
}

PROCESS_INFORMATION spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          HANDLE in, HANDLE out, HANDLE err) {
    std::wstring commandLine;
    for (const std::string& a : argv) {
        if (!commandLine.empty()) commandLine.push_back(L' ');
        commandLine += quoted(widen(a));
    }
    std::wstring block = environmentBlock(env);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // Under Wine on a loaded machine, starting a process now and then fails for a moment
    // (the server is busy loading another), with whatever error; a few tries with a pause tell
    // that apart from a program that really cannot start, which fails every time.
    DWORD error = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (::CreateProcessW(widen(argv.at(0)).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi))
            return pi;
        error = ::GetLastError();
        ::Sleep(200u << attempt);
    }
    throw std::runtime_error("cannot start " + argv[0] + " (error " + std::to_string(error) + ")");
}

}  // namespace orvane::test
