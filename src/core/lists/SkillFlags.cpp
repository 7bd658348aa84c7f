/*
 * Finds the caption of a skill's check box by using its bit number as list index.
 */
#include "core/lists/SkillFlags.h"

#include "core/lists/ListResource.h"
#include "core/lists/NameLists.h"

namespace orvane::core::SkillFlags {

const std::string& caption(int bit) {
    static const std::vector<std::string>& captions = listResource().at("SkillCaptions");
    return nameAt(captions, bit);
}

}  // namespace orvane::core::SkillFlags
