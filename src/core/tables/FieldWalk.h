#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/SkillFlags.h"
#include "core/records/FieldSpec.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// A table states its record's fields once, in one function that walks them in order with each
// field bound to its decoded value. The same walk lists the fields, reads a record's values and
// writes values back, so that the order, the names, the ranges and what each value means cannot
// drift apart.
//
// A field's name is its spec's; `prefix` goes before it ("max_" and dagger: "max_dagger"); in a
// numbered group the prefix, the number and "_" go before it ("slot", 3 and uses: "slot3_uses";
// "flag_", 0 and a spec without a name: "flag_0").
class FieldWalk {
public:
    enum class Mode { List, Read, Write };

    explicit FieldWalk(std::vector<Field>& fields) : m_mode(Mode::List), m_fields(&fields) {}
    explicit FieldWalk(Values& out) : m_mode(Mode::Read), m_out(&out) {}
    explicit FieldWalk(const Values& in) : m_mode(Mode::Write), m_in(&in) {}

    // Whether the walk writes: bound values then hold what was given, to be encoded.
    bool writes() const { return m_mode == Mode::Write; }

    template <class T>
    void operator()(const FieldSpec& spec, T& value) {
        visit({}, kNoNumber, spec, value);
    }
    template <class T>
    void operator()(std::string_view prefix, const FieldSpec& spec, T& value) {
        visit(prefix, kNoNumber, spec, value);
    }
    template <class T>
    void operator()(std::string_view prefix, int number, const FieldSpec& spec, T& value) {
        visit(prefix, number, spec, value);
    }
    // A field the record does not have (an inventory entry beyond the ally's): listed, read as
    // kAbsent, and whatever is given for it is not written.
    void absent(std::string_view prefix, int number, const FieldSpec& spec) {
        switch (m_mode) {
            case Mode::List:
                list(prefix, number, spec);
                break;
            case Mode::Read:
                m_out->push_back(kAbsent);
                break;
            case Mode::Write:
                ++m_at;
                break;
        }
    }
    // skill_1 … skill_90, each the skill's flag.
    void skills(SkillFlags::Field& flags) {
        for (int skill = 1; skill <= SkillFlags::kSkills; ++skill) {
            const int bit = SkillFlags::bitOfSkill(skill);
            bool set = SkillFlags::test(flags, bit);
            (*this)("skill_", skill, flagSpec({}), set);
            if (writes()) SkillFlags::set(flags, bit, set);
        }
    }

private:
    static constexpr int kNoNumber = -1;

    template <class T>
    void visit(std::string_view prefix, int number, const FieldSpec& spec, T& value) {
        switch (m_mode) {
            case Mode::List:
                list(prefix, number, spec);
                break;
            case Mode::Read:
                m_out->push_back(static_cast<std::int64_t>(value));
                break;
            case Mode::Write:
                value = static_cast<T>((*m_in)[m_at++]);
                break;
        }
    }
    void visit(std::string_view prefix, int number, const FieldSpec& spec, bool& value) {
        int v = value;
        visit(prefix, number, spec, v);
        value = v != 0;
    }
    void list(std::string_view prefix, int number, const FieldSpec& spec) {
        std::string name(prefix);
        if (number != kNoNumber) {
            name += std::to_string(number);
            if (!spec.name.empty()) name += '_';
        }
        name += spec.name;
        m_fields->push_back(
            {std::move(name), spec.min, spec.last(), spec.list ? &spec.list() : nullptr});
    }

    Mode m_mode;
    std::vector<Field>* m_fields = nullptr;
    Values* m_out = nullptr;
    const Values* m_in = nullptr;
    std::size_t m_at = 0;
};

// A table's fields, values and encoding from its one walk: `walk(FieldWalk&, ...)`.
template <class Walk>
std::vector<Field> listFields(Walk&& walk) {
    std::vector<Field> fields;
    FieldWalk w(fields);
    walk(w);
    return fields;
}

}  // namespace orvane::core::tables
