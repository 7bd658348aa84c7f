#include <cstdio>

#include "Commands.h"
#include "TableImage.h"
#include "platform/Files.h"
#include "tables/Sheet.h"

namespace orvane::cli {

namespace {
constexpr const char* kUsage =
    "usage: orvane-cli dump TABLE IMAGE [-o FILE] [--format json|tsv]\n"
    "Writes every record of TABLE (classes, items, allies, growth,\n"
    "personal-weapons, enemies): TSV by default, or as the extension of FILE\n"
    "says (.json, .tsv, .txt). TSV has a header row (the table name above the record numbers,\n"
    "then name and the field names) and one row per record.\n";
}

int runDump(const Args& args) {
    using namespace orvane::core::tables;
    if (wantsHelp(args)) return std::fputs(kUsage, stdout), 0;
    std::vector<std::string> words;
    std::string output, formatName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--format") && i + 1 < args.size()) {
            (args[i] == "-o" ? output : formatName) = args[i + 1];
            ++i;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) return std::fputs(kUsage, stderr), 2;
    std::optional<Format> format;
    if (formatName == "json") format = Format::Json;
    if (formatName == "tsv") format = Format::Tsv;
    if (!formatName.empty() && !format) {
        std::fprintf(stderr, "orvane-cli: unknown format '%s' (json or tsv)\n", formatName.c_str());
        return 2;
    }
    if (!format) format = output.empty() ? Format::Tsv : formatOfPath(output).value_or(Format::Tsv);

    const Table* table = tableNamed(words[0]);
    if (!table) return 1;
    auto image = openTableImage(words[1], core::OpenMode::Read);
    if (!image) return 1;
    std::optional<Table> bound;
    table = bindToImage(*table, *image, bound);
    if (!table) return 1;
    const auto bytes = readTable(*image, *table);
    if (!bytes) return 1;
    const std::string text = writeSheet(*table, *bytes, *format);
    std::FILE* out = output.empty() ? stdout : core::platform::openStream(output, "wb");
    if (!out) {
        std::fprintf(stderr, "orvane-cli: %s cannot be written\n", output.c_str());
        return 1;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "orvane-cli: writing the dump failed\n");
        return 1;
    }
    return 0;
}

}  // namespace orvane::cli
