#include <iconv.h>

#include <cerrno>
#include <memory>

#include "text/Gbk.h"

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

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    Converter cd = makeConverter("UTF-8", "GBK");
    if (!cd) {
        for (unsigned char c : gbk)
            out += c < 0x80 ? std::string(1, char(c)) : std::string(kReplacement);
        return out;
    }
    while (!convertSome(static_cast<iconv_t>(cd.get()), gbk, out)) {
        // Undecodable byte: show a replacement character and carry on with the next byte.
        out += kReplacement;
        gbk.remove_prefix(1);
        iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    Converter cd = makeConverter("GBK", "UTF-8");
    if (!cd) return std::nullopt;
    std::string out;
    if (!convertSome(static_cast<iconv_t>(cd.get()), utf8, out)) return std::nullopt;
    return out;
}

}  // namespace orvane::core
