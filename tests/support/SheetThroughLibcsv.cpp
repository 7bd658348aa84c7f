/*
 * Takes the kind and start of the text from opening, leaves anything not delimited to readSheet,
 * and reads the rest into a SheetBuilder whose sheet is moved out.
 */
#include "support/SheetThroughLibcsv.h"

#include "core/tables/SheetReading.h"

namespace orvane::test {

using namespace core::tables;

std::optional<Sheet> readSheetThroughLibcsv(std::string_view bytes, std::string& error) {
    const Opening start = opening(bytes, true);
    if (start.kind != Kind::Delimited) return readSheet(bytes, error);
    SheetBuilder builder;
    if (!readDelimited(bytes.substr(start.skip), builder, error, false)) return std::nullopt;
    return std::move(builder.sheet);
}

}  // namespace orvane::test
