#include "core/platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

// Code page 936 through iconv's GBK.
namespace orvane::core {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter makeConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts as much as possible; returns false at the first sequence that cannot be converted,
// leaving `in` pointing at it.
bool convertSome(iconv_t cd, std::string_view& in, std::string& out) {
    char buffer[1024];
    while (!in.empty()) {
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst);
        in.remove_prefix(in.size() - srcLeft);
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
}

// One converter each way for each thread, opened at its first use: opening one costs far more
// than converting a line, and the name lists convert thousands of lines. Each use starts it
// from its initial state.
iconv_t converter(bool fromGbk) {
    thread_local const Converter toUtf8 = makeConverter("UTF-8", "GBK");
    thread_local const Converter toGbk = makeConverter("GBK", "UTF-8");
    const Converter& c = fromGbk ? toUtf8 : toGbk;
    if (!c) return nullptr;
    iconv(static_cast<iconv_t>(c.get()), nullptr, nullptr, nullptr, nullptr);
    return static_cast<iconv_t>(c.get());
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    const iconv_t cd = converter(true);
    if (!cd) {
        for (const char c : gbk)
            out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c)
                                                        : std::string(kReplacement);
        return out;
    }
    while (!convertSome(cd, gbk, out)) {
        // Undecodable byte: show a replacement character and carry on with the next byte.
        out += kReplacement;
        gbk.remove_prefix(1);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    const iconv_t cd = converter(false);
    if (!cd) return std::nullopt;
    std::string out;
    if (!convertSome(cd, utf8, out)) return std::nullopt;
    return out;
}

}  // namespace orvane::core
