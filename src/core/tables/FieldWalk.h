#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/SkillFlags.h"
#include "core/records/FieldDef.h"
#include "core/tables/FieldText.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// A table states its record's fields once, in one function that walks them in order with each
// field bound to its decoded value. The same walk lists the fields, reads a record's values and
// writes values back, so that the order, the names, the ranges and what each value means cannot
// drift apart. Walked for its bits, it gives the bits of the record the fields own, which a diff
// tells from the bits nobody knows.
//
// A field's name is its definition's; `prefix` goes before it ("max_" and dagger: "max_dagger"); in
// a numbered group the prefix, the number and "_" go before it ("slot", 3 and uses: "slot3_uses";
// "flag_", 0 and a definition without a name: "flag_0").
class FieldWalk {
public:
    enum class Mode { List, Read, Write, Bits };

    explicit FieldWalk(std::vector<Field>& fields) : m_mode(Mode::List), m_fields(&fields) {}
    explicit FieldWalk(Values& out) : m_mode(Mode::Read), m_out(&out) {}
    explicit FieldWalk(const Values& in) : m_mode(Mode::Write), m_in(&in) {}
    // Collects the bits of each field (its definition's), `at()` bits into the record.
    explicit FieldWalk(std::vector<BitField>& bits) : m_mode(Mode::Bits), m_bits(&bits) {}

    // Where the part of the record the next fields are in starts, in bits: a table of several
    // parts (an ally's slots, its growth record) or of repeated entries moves it as it walks.
    int at() const { return m_base; }
    void at(int bit) { m_base = bit; }

    // Whether the walk writes: bound values then hold what was given, to be encoded.
    bool writes() const { return m_mode == Mode::Write; }

    template <class T>
    void operator()(const FieldDef& def, T& value) {
        visit({}, kNoNumber, def, value);
    }
    template <class T>
    void operator()(std::string_view prefix, const FieldDef& def, T& value) {
        visit(prefix, kNoNumber, def, value);
    }
    template <class T>
    void operator()(std::string_view prefix, int number, const FieldDef& def, T& value) {
        visit(prefix, number, def, value);
    }
    // A field the record does not have (an inventory entry beyond the ally's): listed, read as
    // kAbsent, and whatever is given for it is not written.
    void absent(std::string_view prefix, int number, const FieldDef& def) {
        switch (m_mode) {
            case Mode::List:
                list(prefix, number, def);
                break;
            case Mode::Read:
                m_out->push_back(kAbsent);
                break;
            case Mode::Write:
                ++m_at;
                break;
            case Mode::Bits:
                break;
        }
    }
    // skill_1 … skill_90, each the skill's flag; the flags start at byte `skillByte`.
    void skills(SkillFlags::Field& flags, int skillByte) {
        for (int skill = 1; skill <= SkillFlags::kSkills; ++skill) {
            const int bit = SkillFlags::bitOfSkill(skill);
            if (m_mode == Mode::Bits) {
                m_bits->push_back({m_base + skillByte * 8 + bit, 1});
                continue;
            }
            bool set = SkillFlags::test(flags, bit);
            (*this)("skill_", skill, kSkillDef, set);
            if (writes()) SkillFlags::set(flags, bit, set);
        }
    }

private:
    static constexpr int kNoNumber = -1;
    static constexpr FieldDef kSkillDef = flagDef({});

    // Small enough to be inlined into each table's walk, which reads and writes every record; the
    // listing, done once for a table, is a call of its own.
    template <class T>
    void visit(std::string_view prefix, int number, const FieldDef& def, T& value) {
        switch (m_mode) {
            case Mode::List:
                list(prefix, number, def);
                break;
            case Mode::Read:
                m_out->push_back(static_cast<std::int64_t>(value));
                break;
            case Mode::Write:
                value = static_cast<T>((*m_in)[m_at++]);
                break;
            case Mode::Bits:
                if (def.bits.width > 0)
                    m_bits->push_back({def.bits.start + m_base, def.bits.width, def.bits.isSigned});
                break;
        }
    }
    void visit(std::string_view prefix, int number, const FieldDef& def, bool& value) {
        int v = value;
        visit(prefix, number, def, v);
        value = v != 0;
    }
    [[gnu::noinline, gnu::cold]] void list(std::string_view prefix, int number,
                                           const FieldDef& def) {
        std::string name(prefix);
        if (number != kNoNumber) {
            name += std::to_string(number);
            if (!def.name.empty()) name += '_';
        }
        name += def.name;
        m_fields->push_back({std::move(name), def.min, def.last(), def.list ? &def.list() : nullptr,
                             std::string(def.caption),
                             def.list ? &entryTexts(def.list()) : nullptr});
    }

    Mode m_mode;
    std::vector<Field>* m_fields = nullptr;
    Values* m_out = nullptr;
    const Values* m_in = nullptr;
    std::vector<BitField>* m_bits = nullptr;
    std::size_t m_at = 0;
    int m_base = 0;
};

// The bits `walk(FieldWalk&)` gives its fields.
template <class Walk>
std::vector<BitField> fieldBits(Walk&& walk) {
    std::vector<BitField> bits;
    FieldWalk w(bits);
    walk(w);
    return bits;
}

// A table's fields, values and encoding from its one walk: `walk(FieldWalk&, ...)`.
// The skills' fields (skill_1 … skill_90) take their check boxes' captions.
void captionSkills(std::vector<Field>& fields);

template <class Walk>
std::vector<Field> listFields(Walk&& walk) {
    std::vector<Field> fields;
    FieldWalk w(fields);
    walk(w);
    captionSkills(fields);
    return fields;
}

}  // namespace orvane::core::tables
