#include "core/platform/CodePage.h"

#include <windows.h>

#include "core/platform/windows/Wide.h"

// Code page 936 through the system's own tables.
namespace orvane::core {
namespace {

constexpr UINT kGbk = 936;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The wide form of whole, valid GBK text; nothing at an invalid sequence.
std::optional<std::wstring> decodeStrict(std::string_view gbk) {
    if (gbk.empty()) return std::wstring();
    const int n = ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(),
                                        static_cast<int>(gbk.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()),
                          wide.data(), n);
    return wide;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    if (const auto wide = decodeStrict(gbk)) return platform::narrow(*wide);
    // Character by character: a byte below 0x80 stands alone, a lead byte takes the next one.
    // What does not decode shows a replacement character and the next byte is tried.
    std::string out;
    while (!gbk.empty()) {
        const auto lead = static_cast<unsigned char>(gbk[0]);
        const std::size_t length = lead >= 0x81 && lead <= 0xFE && gbk.size() >= 2 ? 2 : 1;
        const auto wide = decodeStrict(gbk.substr(0, length));
        if (wide && (lead < 0x80 || length == 2)) {
            out += platform::narrow(*wide);
            gbk.remove_prefix(length);
        } else {
            out += kReplacement;
            gbk.remove_prefix(1);
        }
    }
    return out;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    if (utf8.empty()) return std::string();
    const int wn = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    if (wn <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wn), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          wide.data(), wn);
    // No best-fit guesses: a character without its own code is refused, not replaced.
    BOOL lost = FALSE;
    const int n = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), wn, nullptr, 0,
                                        nullptr, &lost);
    if (n <= 0 || lost) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), wn, out.data(), n, nullptr,
                          &lost);
    if (lost) return std::nullopt;
    return out;
}

}  // namespace orvane::core
