/*
 * Exposes the embedded address list and parses such text into regions. parseAddressList takes four
 * lines per entry through nextLine, which shortens the caller's view, and number converts each;
 * one rejected line discards all entries read so far.
 */
#include "core/patch/AddressList.h"

extern const unsigned char kAddressListData[];
extern const std::size_t kAddressListDataSize;

namespace orvane::core::patch {

std::string_view addressListResource() {
    return {reinterpret_cast<const char*>(kAddressListData), kAddressListDataSize};
}

namespace {

// The next line without its line end; false when the text is used up.
bool nextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    const std::size_t lf = text.find('\n');
    line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A last line without a line feed uses up the text; npos + 1 would wrap to 0 and yield the
    // same line again.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    return true;
}

std::optional<std::uint64_t> number(std::string_view line, std::size_t minDigits) {
    if (line.size() != minDigits && line.size() != minDigits + 1) return std::nullopt;
    // Signed, because characters below '0' count as negative digits; those above '9' carry over,
    // so "1234567:" gives 12345670 + 10 = 12345680.
    std::int64_t value = 0;
    for (char c : line) value = value * 10 + (static_cast<unsigned char>(c) - '0');
    return static_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<std::vector<AddressEntry>> parseAddressList(std::string_view text) {
    std::vector<AddressEntry> entries;
    entries.reserve(kAddressEntries);
    while (entries.size() < kAddressEntries) {
        std::uint64_t values[4];
        for (int i = 0; i < 4; ++i) {
            std::string_view line;
            if (!nextLine(text, line)) return std::nullopt;
            const auto value = number(line, i < 2 ? 8 : 6);
            if (!value) return std::nullopt;
            values[i] = *value;
        }
        entries.push_back({values[0], values[1], values[2], values[3]});
    }
    return entries;
}

}  // namespace orvane::core::patch
