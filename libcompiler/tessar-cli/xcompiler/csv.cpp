/*
 * Writes and reads the comparison CSV. append_record quotes only the fields that need it.
 * read_records is a one-pass parser that builds records field by field, reads a doubled quote
 * inside quotes as one quote, and rejects the whole text at the first malformed field.
 * read_three_columns turns its result into the data rows of an ignore file.
 */
#include "xcompiler/csv.h"

namespace tessar_cli::csv {

namespace {

// CR is quoted as well, because the reader ends a record at a bare CR.
bool needs_quotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

bool ends_record(char c) { return c == '\n' || c == '\r'; }

// Steps over one LF, CRLF or CR at `pos`.
std::size_t skip_line_end(std::string_view text, std::size_t pos) {
    // Callers pass a pos inside the text; a CRLF is stepped over as one line end.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

// Every record of `text`, or none when one is malformed.
std::optional<std::vector<std::vector<std::string>>> read_records(std::string_view text) {
    // The mark is dropped only at the very start of the text.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::vector<std::string>> records;
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        // Blank lines, including the rest of a CRLF, are skipped and yield no record.
        if (ends_record(text[pos])) {
            pos = skip_line_end(text, pos);
            continue;
        }
        // The reference stays valid because records only grows at the next outer iteration.
        std::vector<std::string>& record = records.emplace_back();
        while (true) {
            std::string& field = record.emplace_back();
            if (pos < n && text[pos] == '"') {
                ++pos;
                while (true) {
                    if (pos == n) return std::nullopt;  // quote left open
                    if (text[pos] != '"') {
                        field.push_back(text[pos++]);
                    } else if (pos + 1 < n && text[pos + 1] == '"') {
                        field.push_back('"');
                        pos += 2;
                    } else {
                        ++pos;
                        break;
                    }
                }
                // After a closing quote only a comma, a line end or the end of text may follow, so
                // "ab"c is rejected.
                if (pos < n && text[pos] != ',' && !ends_record(text[pos])) return std::nullopt;
            } else {
                while (pos < n && text[pos] != ',' && !ends_record(text[pos])) {
                    // A quote inside an unquoted field, as in a"b, is rejected.
                    if (text[pos] == '"') return std::nullopt;
                    field.push_back(text[pos++]);
                }
            }
            // A comma always starts another field, so "a," gives two fields, the second one empty.
            if (pos < n && text[pos] == ',') {
                ++pos;
                continue;
            }
            // At the end of text, the record ends without a line end.
            if (pos < n) pos = skip_line_end(text, pos);
            break;
        }
    }
    return records;
}

}  // namespace

// With no fields, only the LF is written. Example: the field a"b is written as "a""b" in quotes.
void append_record(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out.push_back(',');
        first = false;
        if (!needs_quotes(field)) {
            out.append(field);
            continue;
        }
        out.push_back('"');
        for (char c : field) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.push_back('\n');
}

std::optional<std::vector<ThreeColumns>> read_three_columns(std::string_view text) {
    auto records = read_records(text);
    if (!records) return std::nullopt;
    std::vector<ThreeColumns> rows;
    // The header's field count is checked only when a data row exists, so a text holding just a
    // header gives no rows whatever its width. Empty text gives no rows too.
    for (std::size_t i = 1; i < records->size(); ++i) {
        auto& r = (*records)[i];
        if (r.size() != 3 || (*records)[0].size() != 3) return std::nullopt;
        rows.push_back({std::move(r[0]), std::move(r[1]), std::move(r[2])});
    }
    return rows;
}

}  // namespace tessar_cli::csv
