// Template lexer. Text is copied through unchanged except where a "-" on a
// tag's inner side trims the white space next to it ("{{-", "-}}", "{%-",
// "-%}", "{#-", "-#}").
#include "lexer.h"

namespace tessar::tmpl::detail {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
  explicit Lexer(std::string_view src) : src_(src) {}

  // Alternates between a text run and the tag that follows it. `trim_next` carries a closing "-"
  // from one tag into a left trim of the next text. A "-" right after an opening delimiter trims
  // the right end of the text before it.
  std::vector<Token> run() {
    bool trim_next = false;   // the previous tag ended with "-"
    while (pos_ < src_.size()) {
      std::size_t open = find_open(pos_);
      std::string_view text = src_.substr(pos_, open - pos_);
      // The Text token keeps the line where its run began, and only then is line_ advanced past
      // the run's newlines.
      const unsigned text_line = line_;
      count_lines(text);
      pos_ = open;
      // Looks at the character after the two-character opener, as in "{%-". When no tag was found,
      // `open` equals the size and this is false.
      bool trim_prev = open + 2 < src_.size() && src_[open + 2] == '-';
      if (trim_next) text = ltrim(text);
      if (open < src_.size() && trim_prev) text = rtrim(text);
      if (!text.empty()) push(Tok::Text, text_line, std::string(text));
      if (open >= src_.size()) break;
      const char kind = src_[open + 1];
      // Steps over the opener and its trim dash, if present, so tag() and skip_comment() start at
      // the tag's content.
      pos_ = open + 2 + (trim_prev ? 1 : 0);
      if (kind == '#')
        trim_next = skip_comment();
      else
        trim_next = tag(kind == '{');
    }
    push(Tok::End, line_, {});
    return std::move(tokens_);
  }

private:
  // Returns the first "{{", "{%" or "{#" at or after `from`, or the source size. A lone '{' at the
  // very end stays text.
  std::size_t find_open(std::size_t from) const {
    for (std::size_t i = from; i + 1 < src_.size(); ++i) {
      if (src_[i] == '{' && (src_[i + 1] == '{' || src_[i + 1] == '%' || src_[i + 1] == '#')) return i;
    }
    return src_.size();
  }

  void count_lines(std::string_view s) {
    for (char c : s)
      if (c == '\n') ++line_;
  }

  static std::string_view ltrim(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    return s.substr(i);
  }
  static std::string_view rtrim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && is_space(s[n - 1])) --n;
    return s.substr(0, n);
  }

  void push(Tok kind, unsigned line, std::string text, json::Int number = 0) {
    Token t;
    t.kind = kind;
    t.line = line;
    t.text = std::move(text);
    t.number = number;
    tokens_.push_back(std::move(t));
  }

  [[noreturn]] void fail(std::string message, unsigned line) { throw LexError{std::move(message), line}; }

  // Skips a comment body; returns whether it closed with "-#}".
  bool skip_comment() {
    const unsigned start = line_;
    // Comments do not nest: the first "#}" ends the comment, whatever it contains.
    std::size_t close = src_.find("#}", pos_);
    if (close == std::string_view::npos) fail("Unclosed comment", start);
    count_lines(src_.substr(pos_, close - pos_));
    // The `close > pos_` test stops the dash of an opener in "{#-#}" from also counting as a
    // closing "-#}".
    const bool trim = close > pos_ && src_[close - 1] == '-';
    pos_ = close + 2;
    return trim;
  }

  // Lexes one {{ }} or {% %} tag; returns whether it closed with a "-".
  bool tag(bool is_var) {
    const unsigned start = line_;
    push(is_var ? Tok::VarOpen : Tok::StmtOpen, start, {});
    const char closer = is_var ? '}' : '%';
    for (;;) {
      // White space between tokens is skipped, with newlines counted so each token records its own
      // line.
      while (pos_ < src_.size() && is_space(src_[pos_])) {
        if (src_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (pos_ >= src_.size()) fail(is_var ? "Unclosed \"{{\"" : "Unclosed \"{%\"", start);
      const char c = src_[pos_];
      auto at = [&](std::size_t i) { return pos_ + i < src_.size() ? src_[pos_ + i] : '\0'; };
      if (c == closer && at(1) == '}') {
        pos_ += 2;
        push(is_var ? Tok::VarClose : Tok::StmtClose, line_, {});
        return false;
      }
      // A '-' is the minus sign unless the closing delimiter follows right after it. So "{{ a -}}"
      // ends the tag and trims, while "{{ a - 1 }}" subtracts.
      if (c == '-' && at(1) == closer && at(2) == '}') {
        pos_ += 3;
        push(is_var ? Tok::VarClose : Tok::StmtClose, line_, {});
        return true;
      }
      if (is_ident_start(c)) {
        std::size_t b = pos_;
        while (pos_ < src_.size() && (is_ident_start(src_[pos_]) || is_digit(src_[pos_]))) ++pos_;
        push(Tok::Ident, line_, std::string(src_.substr(b, pos_ - b)));
      } else if (is_digit(c)) {
        number();
      } else if (c == '"' || c == '\'') {
        string(c);
      } else {
        punct(c, at(1));
      }
    }
  }

  void number() {
    // Decimal digits into 128 bits; anything beyond that is an error.
    constexpr json::Int kMax = static_cast<json::Int>((~static_cast<unsigned __int128>(0)) >> 1);
    json::Int v = 0;
    while (pos_ < src_.size() && is_digit(src_[pos_])) {
      const int d = src_[pos_] - '0';
      if (v > (kMax - d) / 10) fail("Integer literal out of range", line_);
      v = v * 10 + d;
      ++pos_;
    }
    push(Tok::Int, line_, {}, v);
  }

  void string(char quote) {
    const unsigned start = line_;
    ++pos_;
    std::string out;
    for (;;) {
      // Newlines inside a string are allowed and counted, and reaching the end of the source
      // before the closing quote is an error at the string's first line.
      if (pos_ >= src_.size()) fail("Unterminated string literal", start);
      char c = src_[pos_++];
      if (c == quote) break;
      if (c == '\n') ++line_;
      if (c == '\\' && pos_ < src_.size()) {
        char e = src_[pos_++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case '\\': case '"': case '\'': out += e; break;
          // An unknown escape keeps its backslash, so "\d" stays two characters.
          default: out += '\\'; out += e; break;
        }
        continue;
      }
      out += c;
    }
    // The token's line is the line of the opening quote, even when the string spans several lines.
    push(Tok::Str, start, std::move(out));
  }

  void punct(char c, char next) {
    // Two-character operators are tried first, so "<=" becomes one token rather than "<" followed
    // by "=".
    static constexpr std::string_view two[] = {"==", "!=", "<=", ">=", "::"};
    for (std::string_view t : two) {
      if (c == t[0] && next == t[1]) {
        pos_ += 2;
        push(Tok::Punct, line_, std::string(t));
        return;
      }
    }
    // Every other character outside this set, such as '!' on its own or '{', stops lexing with an
    // error.
    static constexpr std::string_view one = ".,()[]|~+-*%/<>=";
    if (one.find(c) == std::string_view::npos) {
      std::string msg = "Unexpected character '";
      msg += c;
      msg += "' in tag";
      fail(msg, line_);
    }
    ++pos_;
    push(Tok::Punct, line_, std::string(1, c));
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  unsigned line_ = 1;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> lex(std::string_view source) { return Lexer(source).run(); }

}  // namespace tessar::tmpl::detail
