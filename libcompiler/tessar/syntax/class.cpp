/*
 * Reads information object class assignments into ObjectClass values and reads objects by them.
 * parse walks the class token to get each field's name, place and, for fixed-type value fields,
 * declared type. One RowCounter is shared across the fields, so places met in order cost one pass.
 * parse then attaches each WITH SYNTAX word to its field. parse_object joins an object's settings
 * and splits the text at the fields' syntax words, searched in field order; field_type returns a
 * field's declared type.
 */
#include "tessar/syntax/class.h"

#include "tessar/syntax/typedef.h"

#include <cctype>

namespace tessar::syntax {

namespace {

// Rows and columns of places met in order in one text, as parser::row_col
// counts them, each counted on from the last: a class's fields cost one pass
// over the text rather than one each.
struct RowCounter {
    std::string_view text;
    std::size_t pos = 0;
    std::uint32_t row = 1;
    std::size_t col = 0;

    // Counts on from pos to `to`; a place before pos restarts the count from the start of the
    // text, which gives the same answer but costs a new pass.
    std::string at(std::size_t to) {
        if (to < pos) *this = RowCounter{text};
        const auto [rows, cols] = parser::row_col(text.substr(pos), to - pos);
        // One row means no line break lay between, so the column grows; otherwise the column is
        // the one counted on the new line.
        col = rows > 1 ? cols : col + cols;
        row += rows - 1;
        pos = to;
        return parser::row_col_text(row, col);
    }
};

}  // namespace

Res<ObjectClass> ObjectClass::parse(const Token& token) {
    TESSAR_TRY(name, need(token, 0));
    TESSAR_TRY(oc, need(token, 1));
    TESSAR_TRY(defn, need(**oc, 0));
    TESSAR_TRY(list, need(**defn, 0));
    ObjectClass c;
    c.name = std::string(text_of(**name));
    RowCounter rows{token.input};
    for (const Token& spec : kids(**list)) {
        TESSAR_TRY(f, need(spec, 0));
        TESSAR_TRY(ref, need(**f, 0));
        ClassFieldSpec field;
        field.name = std::string(text_of(**ref));
        // A field read from another text restarts the counter on that text, because positions in
        // one text mean nothing in another.
        if ((*f)->input.data() != rows.text.data()) rows = RowCounter{(*f)->input};
        field.where = rows.at(start_of(**f));
        // Only fixed-type value fields get a type; other fields keep an empty Box, which
        // field_type then returns.
        if (rule_of(**f) == Rule::FixedTypeValueFieldSpec) {
            TESSAR_TRY(t, need(**f, 1));
            TESSAR_TRY(def, TypeDef::from_node(**t, kTagsNotGiven));
            field.type = Box<TypeDef>::make(std::move(*def));
        }
        c.fields.push_back(std::move(field));
    }
    if (const Token* with = kid(**defn, 1)) {
        TESSAR_TRY(syn, need(*with, 0));
        for (const Token& tg : kids(**syn)) {
            TESSAR_TRY(tok, need(tg, 0));
            const Token* req = *tok;
            // For an optional group, only its first item's word and field are read.
            if (rule_of(*req) == Rule::OptionalGroup) {
                TESSAR_TRY(item, need(*req, 0));
                TESSAR_TRY(first, need(**item, 0));
                req = *first;
            }
            TESSAR_TRY(word, need(*req, 0));
            TESSAR_TRY(prim, need(*req, 1));
            // Each field of that name gets the word, and a later token for the same field replaces
            // it.
            for (auto& field : c.fields)
                if (field.name == text_of(**prim)) field.syntax = std::string(text_of(**word));
        }
    }
    return c;
}

}  // namespace tessar::syntax

namespace tessar::syntax {

namespace {

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '&';
}

// The first place at or after `from` where `word` stands as a whole word:
// "SUCCESSFUL OUTCOME" is not found inside "UNSUCCESSFUL OUTCOME".
std::size_t find_word(std::string_view text, std::string_view word, std::size_t from) {
    if (word.empty()) return std::string_view::npos;
    // A hit inside a longer word is skipped, and the search goes on one character later.
    for (std::size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        // The boundary counts only when the word's own edge is a word character, so a word that
        // starts with "," may follow any character.
        const bool starts = at == 0 || !word_char(text[at - 1]) || !word_char(word.front());
        const bool ends = end == text.size() || !word_char(text[end]) || !word_char(word.back());
        if (starts && ends) return at;
    }
    return std::string_view::npos;
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

Res<std::vector<SettingPair>> ObjectClass::parse_object(const ObjectClass& cls,
                                                        const std::vector<std::string>& settings) {
    // Settings are joined with single spaces, so a syntax word spread across settings still
    // matches.
    std::string text;
    for (const auto& s : settings) {
        if (!text.empty()) text += ' ';
        text += s;
    }
    std::vector<SettingPair> out;
    std::vector<std::pair<std::string, std::size_t>> found;  // word, where it starts
    std::size_t pos = 0;
    // Words are searched in field order, each after the previous found one, so a word written
    // before an earlier field's word counts as missing.
    for (const auto& f : cls.fields) {
        // One field without a syntax word fails the whole object.
        if (!f.syntax) return Err{raise(Error::ClassFieldParse(cls.name), __FILE__, __LINE__)};
        std::size_t at = find_word(text, *f.syntax, pos);
        if (at == std::string::npos) {
            out.push_back(SettingPair{*f.syntax, "--"});
            continue;
        }
        found.emplace_back(*f.syntax, at);
        pos = at + f.syntax->size();
    }
    // A found word's value runs to the next found word or to the end: with the words ID and TYPE
    // in "ID 5 TYPE INTEGER", ID gets "5" and TYPE gets "INTEGER".
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::size_t from = found[i].second + found[i].first.size();
        const std::size_t to = i + 1 < found.size() ? found[i + 1].second : text.size();
        out.push_back(SettingPair{found[i].first, trimmed(std::string_view(text).substr(from, to - from))});
    }
    return out;
}

Box<TypeDef> ObjectClass::field_type(const ObjectClass& cls, std::string_view field) {
    // Names are compared with their "&"; no match gives an empty Box.
    for (const auto& f : cls.fields)
        if (f.name == field) return f.type;
    return {};
}

}  // namespace tessar::syntax
