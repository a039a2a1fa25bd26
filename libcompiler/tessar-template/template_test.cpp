// Table-driven tests of the template engine: a template set and a context
// in, the rendered text or the error out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tessar-template/template.h"

namespace tessar::tmpl {
namespace {

// Converts a parsed nlohmann document into the engine's json::Value by recursing over arrays and
// objects, so cases can write their contexts as JSON text.
json::Value from_nlohmann(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return nullptr;
    case nlohmann::json::value_t::boolean: return j.get<bool>();
    // Negative and signed literals such as the -4 under "Vint" arrive here as number_integer.
    case nlohmann::json::value_t::number_integer: return static_cast<json::Int>(j.get<long long>());
    // Values above the signed 64-bit range, such as u64max, parse as number_unsigned, so this
    // branch carries them into json::Int; the 128-bit case needs u64max + 1 to print as
    // 18446744073709551616.
    case nlohmann::json::value_t::number_unsigned: return static_cast<json::Int>(j.get<unsigned long long>());
    case nlohmann::json::value_t::number_float: return j.get<double>();
    case nlohmann::json::value_t::string: return j.get<std::string>();
    case nlohmann::json::value_t::array: {
      json::Array a;
      // Element order is kept, so loops over descriptors visit ids 0, 1, 2, 3 in order.
      for (const auto& e : j) a.push_back(from_nlohmann(e));
      return a;
    }
    case nlohmann::json::value_t::object: {
      json::Object o;
      // ordered_json keeps the text's key order and items() walks it that way, so map loops such
      // as `for k, v in ordered_map` see Flags before Id.
      for (const auto& [k, v] : j.items()) o.set(k, from_nlohmann(v));
      return o;
    }
    // Binary and discarded nlohmann values have no json::Value counterpart and become null.
    default: return nullptr;
  }
}

// Throws on malformed JSON, so each case's context text must be valid JSON; all the cases here
// share kDescs.
json::Value context_of(const char* text) { return from_nlohmann(nlohmann::ordered_json::parse(text)); }

// A fixed clock, handed in through RenderOptions, keeps `now()` output the same on every run, so
// the date case can compare exact text.
std::tm fixed_clock() {
  // Value-initialised, so the weekday, day-of-year and DST fields stay zero.
  std::tm tm{};
  // tm_year counts years since 1900, so subtracting 1900 stores the calendar year that the date
  // case expects to see printed.
  tm.tm_year = 2026 - 1900;
  // tm_mon is zero-based, so 2 is the third month and prints as "03" under `%m`.
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 3;
  return tm;
}

// One table row: templates and context in, then either the exact rendered text or the expected
// failure.
struct Case {
  const char* what;
  // Only the first source is rendered; the others exist only as targets for extends, include or
  // import.
  std::vector<Source> builtins;     // the template to render is the first one
  const char* context;              // JSON
  // Null here means the case must fail, at build or at render.
  const char* expected;             // rendered text, or null when an error is expected
  // Compared only when expected is null; when it is also null, any failure passes, as in the
  // runaway include case.
  const char* error = nullptr;      // Error::describe() of the build or render failure
  // Passed as build's directory argument, so a builtin with the same name replaces it.
  std::vector<Source> directory = {};
};

// The one context every case renders against; it is an object, so each top-level key becomes a
// variable. It holds values of each truthiness kind (zero, empty text, null, empty list and map),
// a number past the signed 64-bit range, and descriptors whose info takes four shapes: an object
// with a number, an object with a list, an object with an empty list, and a plain string.
const char* kDescs = R"({
  "namespace": "s1ap",
  "descriptors": [
    {"id": 0, "name": "Id", "info": {"Vint": -4}, "attrs": {"VALUE": 0}},
    {"id": 1, "name": "Flags", "info": {"Vbitstr": [2, 16]}, "attrs": {"__FAT_T__": 1, "VALUE": 0}},
    {"id": 2, "name": "Pdu", "info": {"Vpdustru": []}, "attrs": {"VALUE": 0}},
    {"id": 3, "name": "Nothing", "info": "Vnull", "attrs": {"VALUE": 0}}
  ],
  "ordered_map": {"Flags": 1, "Id": 0},
  "memb": {"refname": "Flags"},
  "u64max": 18446744073709551615,
  "count": 5, "zero": 0, "empty": "", "nothing": null, "list": [], "map": {},
  "text": "a-b.c", "real": 2.5, "two": 2.0
})";

// Builds fresh copies on each call, so the mutation test can edit its sources without touching the
// table. For example, `continue` skips id 2 but loop.index still counts it, so the third printed
// entry reads 4/3; and big prints minus one as ...726, so big itself is ...727, which the next
// case shows overflows when one is added.
std::vector<Case> cases() {
  return {
      // ---- output, comments, whitespace control ---------------------------
      {"text, output and comments", {{"t", "a{# gone #}b{{ namespace }}c"}}, kDescs, "abs1apc"},
      {"trim markers on each side",
       {{"t", "x  \n {{- namespace -}} \n  y|{%- if true -%}\n  in  \n{%- endif -%}  |{#- c -#}  z"}},
       kDescs, "xs1apy|in|z"},
      {"no trimming without markers", {{"t", "{% if true %}\n a \n{% endif %}\n"}}, kDescs, "\n a \n\n"},

      // ---- truthiness -----------------------------------------------------
      {"truthiness",
       {{"t", "{% for v in [0, '', [], none, false, 1, 'x', [0], true, -1] %}"
              "{% if v %}T{% else %}F{% endif %}{% endfor %}"
              "|{% if map %}T{% else %}F{% endif %}{% if nothing %}T{% else %}F{% endif %}"
              "{% if missing %}T{% else %}F{% endif %}{% if missing.deeper %}T{% else %}F{% endif %}"
              "{% if real %}T{% endif %}{% if not zero %}N{% endif %}"}},
       kDescs, "FFFFFTTTTT|FFFFTN"},

      // ---- access, operators ----------------------------------------------
      {"member and index access",
       {{"t", "{{ descriptors[1].info.Vbitstr[0] }} {{ descriptors.1.name }} "
              "{{ descriptors[ordered_map[memb.refname]].name }} {{ descriptors[0]['info'].Vint }}"}},
       kDescs, "2 Flags Flags -4"},
      {"in on maps, lists and texts",
       {{"t", "{% for d in descriptors %}{% if 'Vbitstr' in d.info %}B{% elif d.info == 'Vnull' %}N"
              "{% elif '__FAT_T__' not in d.attrs %}-{% endif %}{% endfor %}"
              "{% if 2 in [1, 2] %}L{% endif %}{% if 'b.c' in text %}S{% endif %}{% if 'q' in text %}Q{% endif %}"}},
       kDescs, "-B-NLS"},
      {"comparisons and logic",
       {{"t", "{{ 1 == 1 }}{{ 1 != 1 }}{{ 2 >= 2 }}{{ 2 <= 1 }}{{ 1 < 2 }}{{ 'b' > 'a' }}"
              "{{ 2 == two }}{{ real > 2 }}{{ true and zero }}{{ zero or 'x' }}{{ not empty }}{{ [1, 'a'] == [1, 'a'] }}"}},
       kDescs, "truefalsetruefalsetruetruetruetruefalsetruetruetrue"},
      {"128-bit integer arithmetic",
       {{"t", "{% set big = 85070591730234615865843651857942052863 * 2 + 1 %}{{ big - 1 }} {{ u64max + 1 }} {{ 8 - count % 8 }} {{ -count * 3 + 1 }} {{ (2 + 3) * 4 }} "
              "{{ -big - 1 }} {{ descriptors[0].info.Vint | abs * 256 + 1 }} {{ -7 % 3 }}"}},
       kDescs,
       "170141183460469231731687303715884105726 18446744073709551616 3 -14 20 "
       "-170141183460469231731687303715884105728 1025 -1"},
      {"integer overflow fails", {{"t", "\n{{ 170141183460469231731687303715884105727 + 1 }}"}}, kDescs, nullptr,
       "template \"t\", line 2: Integer overflow in `+`"},
      {"modulo by zero fails", {{"t", "{{ count % zero }}"}}, kDescs, nullptr,
       "template \"t\", line 1: Division by zero in `%`"},
      {"concatenation", {{"t", "{{ 'g_' ~ namespace ~ count ~ real ~ true }}"}}, kDescs, "g_s1ap52.5true"},
      {"printing maps, lists and none",
       {{"t", "???? << {{ descriptors[2].info }} {{ descriptors[1].info }} [{{ nothing }}] {{ descriptors[3].info }}"}},
       kDescs, "???? << {\"Vpdustru\":[]} {\"Vbitstr\":[2,16]} [] Vnull"},

      // ---- filters and functions ------------------------------------------
      {"filters with named arguments",
       {{"t", "{{ booltype | default(value='uint8_t') }} {{ nothing | default(value=-1) }} "
              "{{ count | default(value=9) }} {{ text | replace(from='-', to='_') | replace(from='.', to='_') | upper }} "
              "{{ descriptors | length }} {{ 'žab' | length }} {{ map | length }} {{ (count - 8) | abs }} {{ -3 | abs }} "
              "{{ \"a<b & 'c'>\\\"\" | escape_xml }}"}},
       kDescs, "uint8_t -1 5 A_B_C 4 3 0 3 -3 a&lt;b &amp; &apos;c&apos;&gt;&quot;"},
      {"now and date", {{"t", "{{ now() }} {{ now() | date(format='%Y') }} {{ now() | date(format='%Y-%m-%d') }} "
                              "{{ now() | date }}"}},
       kDescs, "2026-03-07T09:05:03 2026 2026-03-07 2026-03-07"},
      {"unknown date directive fails", {{"t", "{{ now() | date(format='%Q') }}"}}, kDescs, nullptr,
       "template \"t\", line 1: `date` does not know the format directive \"%Q\""},
      {"filter argument checked at build", {{"t", "{{ x | replace(from='a') }}"}}, kDescs, nullptr,
       "template \"t\", line 1: Filter \"replace\" needs the argument \"to\""},
      {"unknown filter fails at build", {{"t", "\n\n{{ x | lower }}"}}, kDescs, nullptr,
       "template \"t\", line 3: Unknown filter \"lower\""},
      {"throw fails the render with its message",
       {{"t", "{% for d in descriptors %}{% if 'Vpdustru' in d.info %}{{ throw(message='Invalid information') }}"
              "{% endif %}{{ d.id }}{% endfor %}"}},
       kDescs, nullptr, "template \"t\", line 1: Invalid information"},

      // ---- loops ----------------------------------------------------------
      {"for with loop variables and continue",
       {{"t", "{% for d in descriptors %}{% if d.id == 2 %}{% continue %}{% endif %}"
              "{{ loop.index }}/{{ loop.index0 }}{% if loop.first %}F{% endif %}{% if loop.last %}L{% endif %}"
              "={{ d.name }}{% if not loop.last %},{% endif %}{% endfor %}"}},
       kDescs, "1/0F=Id,2/1=Flags,4/3L=Nothing"},
      {"for over range and maps",
       {{"t", "{% for i in range(end=count) %}{{ i }}{% endfor %}|{% for i in range(end=0) %}x{% endfor %}"
              "|{% for k, v in ordered_map %}{{ k }}={{ v }}{% if not loop.last %};{% endif %}{% endfor %}"
              "|{% for i in range(end=3, start=1) %}{{ i }}{% endfor %}|{{ range(end=2) }}"}},
       kDescs, "01234||Flags=1;Id=0|12|[0,1]"},
      {"iterating a number fails", {{"t", "{% for x in count %}{% endfor %}"}}, kDescs, nullptr,
       "template \"t\", line 1: Cannot iterate over an integer"},
      {"continue outside a loop fails at build", {{"t", "{% if true %}{% continue %}{% endif %}"}}, kDescs, nullptr,
       "template \"t\", line 1: \"continue\" outside a loop"},

      // ---- set and set_global ---------------------------------------------
      {"set is scoped to its loop or block, set_global is not",
       {{"t", "{% set x = 1 %}{% for d in descriptors %}{% set x = d.id %}{% set y = 7 %}"
              "{% set_global last = d.name %}{% set_global n = loop.index %}{% endfor %}"
              "{{ x }} {{ last }} {{ n }} {{ y | default(value='no-y') }}"
              "{% set x = x + 1 %} {{ x }}"}},
       kDescs, "1 Nothing 4 no-y 2"},
      {"values stay valid while set_global replaces what they came from",
       {{"t", "{% set_global g = [1, [2, 3]] %}{% for x in g %}{% set_global g = 0 %}{{ x }};{% endfor %}"
              "{% set_global g = ['a', 'b'] %}{{ m(x=g, y=g[1]) }}{{ g }}"
              "{% macro m(x, y) %}{% set_global g = 'gone' %}{{ x }}{{ y }}{% endmacro %}"}},
       kDescs, "1;[2,3];[\"a\",\"b\"]bgone"},
      {"set in a block stays in the block",
       {{"base", "{% block a %}{% set v = 'in-a' %}{{ v }}{% endblock %}|{{ v | default(value='none') }}"}},
       kDescs, "in-a|none"},

      // ---- inheritance, include, macros, import ---------------------------
      {"extends with blocks, two levels",
       {{"leaf", "{% extends 'mid' %}{% block content %}<{{ namespace }}>{% endblock content %}ignored"},
        {"mid", "{% extends 'base' %}{% block includes %}#inc{% endblock %}"},
        {"base", "head{% block includes %}{% endblock %}|{% block content %}default{% endblock %}|tail"}},
       kDescs, "head#inc|<s1ap>|tail"},
      {"include sees the includer's scope and keeps its sets",
       {{"t", "{% set_global tag = 'G' %}{% for d in descriptors %}{% set local = d.id * 10 %}"
              "{% include 'inc' %}{% endfor %}[{{ inner | default(value='') }}]{{ shared }}"},
        {"inc", "{{ d.name }}{{ local }}{{ tag }}{% set inner = 1 %}{% set_global shared = 'S' %};"}},
       kDescs, "Id0G;Flags10G;Pdu20G;Nothing30G;[]S"},
      {"include resolved lazily: a missing template only fails when reached",
       {{"t", "{% for d in descriptors %}{% if d.info == 'Vutc' %}{% include 'cc-inf-utctime.j2' %}"
              "{% else %}{{ d.id }}{% endif %}{% endfor %}"}},
       kDescs, "0123"},
      {"include of a missing template fails when reached",
       {{"t", "a\n{% include 'other' %}"}, {"other", "b\n{% if true %}\n{% include 'cc-inf-utctime.j2' %}{% endif %}"}},
       kDescs, nullptr, "template \"other\", line 3: Template \"cc-inf-utctime.j2\" not found (from \"t\", line 2)"},
      {"include reaches a directory template",
       {{"t", "[{% include 'x/cc-inf-utctime.j2' %}]"}}, kDescs, "[utc s1ap]", nullptr,
       {{"x/cc-inf-utctime.j2", "utc {{ namespace }}"}}},
      {"macros: parameters, defaults, named arguments, recursion, import",
       {{"t", "{% import 'lib' as macros %}{{ macros::row(d=descriptors[1]) }}|{{ macros::row(descriptors[0], '!') }}"
              "|{{ macros::fact(n=5) }}|{{ local(x=2) }}|{{ self::local(x=3) ~ 'z' }}"
              "{% macro local(x) %}<{{ x * x }}>{% endmacro %}"},
        {"lib", "{% macro row(d, end=';') %}{{ d.name }}:{{ self::kind(i=d.info) }}{{ end }}{% endmacro row %}"
                "{% macro kind(i) %}{% for k, v in i %}{{ k }}{% endfor %}{% endmacro %}"
                "{% macro fact(n) %}{% if n <= 1 %}1{% else %}{{ n }}*{{ fact(n=n - 1) }}{% endif %}{% endmacro %}"}},
       kDescs, "Flags:Vbitstr;|Id:Vint!|5*4*3*2*1|<4>|<9>z"},
      {"macros do not see the caller's locals",
       {{"t", "{% for d in descriptors %}{{ m() }}{% endfor %}{% macro m() %}{{ d.id }}{% endmacro %}"}},
       kDescs, nullptr, "template \"t\", line 1: Variable `d.id` not found (from \"t\", line 1)"},
      {"macro missing argument fails", {{"t", "{% macro m(a) %}{% endmacro %}\n{{ m() }}"}}, kDescs, nullptr,
       "template \"t\", line 2: Missing argument `a` of macro `m`"},
      {"runaway macro recursion fails cleanly", {{"t", "{% macro m() %}{{ m() }}{% endmacro %}{{ m() }}"}}, kDescs,
       nullptr,
       "template \"t\", line 1: Includes or macro calls nested too deeply (from \"t\", line 1) (from \"t\", line 1) "
       "(from \"t\", line 1) (from \"t\", line 1) (from \"t\", line 1) (from \"t\", line 1) (from \"t\", line 1) "
       "(from \"t\", line 1) (and 192 more)"},
      {"runaway include recursion fails cleanly", {{"t", "x{% include 't' %}"}}, kDescs, nullptr, nullptr},
      {"import of a missing template fails at build",
       {{"t", "ok"}, {"u", "\n{% import 'nolib' as m %}"}}, kDescs, nullptr,
       "template \"u\", line 2: Imported template \"nolib\" not found"},
      {"call of a missing macro fails at build",
       {{"t", "{% import 'lib' as m %}\n{{ m::nope() }}"}, {"lib", ""}}, kDescs, nullptr,
       "template \"t\", line 2: Macro \"m::nope\" not found"},
      {"missing parent fails at build", {{"t", "{% extends 'nobase' %}"}}, kDescs, nullptr,
       "template \"t\", line 1: Parent template \"nobase\" not found"},
      {"extends cycle fails at build", {{"a", "{% extends 'b' %}"}, {"b", "{% extends 'a' %}"}}, kDescs, nullptr,
       "template \"a\", line 1: Templates extend each other in a cycle"},

      // ---- registry rules -------------------------------------------------
      {"built-in replaces a directory template of the same name",
       {{"t", "{% include 'cc-inf.j2' %}"}, {"cc-inf.j2", "builtin"}}, kDescs, "builtin", nullptr,
       {{"cc-inf.j2", "directory"}}},
      {"a directory template that does not parse fails the build",
       {{"t", "x"}}, kDescs, nullptr, "template \"sub/bad.j2\", line 2: Unclosed \"{{\"",
       {{"sub/bad.j2", "\n{{ x "}}},
      {"directory templates may extend only directory templates",
       {{"t", "x"}, {"base.j2", "b"}}, kDescs, nullptr,
       "template \"d.j2\", line 1: Parent template \"base.j2\" not found", {{"d.j2", "{% extends 'base.j2' %}"}}},

      // ---- errors with line numbers ---------------------------------------
      {"undefined variable names its path and line", {{"t", "a\nb {{ descriptors[0].info.Vnothing }}"}}, kDescs,
       nullptr, "template \"t\", line 2: Variable `descriptors[0].info.Vnothing` not found"},
      {"unclosed tag reports its line", {{"t", "x\n{% if true %}\ny"}}, kDescs, nullptr,
       "template \"t\", line 3: Missing \"elif\" or \"else\" or \"endif\" before the end of the template"},
      {"unknown statement", {{"t", "{% while x %}"}}, kDescs, nullptr,
       "template \"t\", line 1: Unknown statement \"while\""},
      {"comparing a string with a number fails", {{"t", "{{ 'a' < 1 }}"}}, kDescs, nullptr,
       "template \"t\", line 1: Cannot compare a string with an integer by `<`"},
      {"unterminated string", {{"t", "{{ 'abc }}"}}, kDescs, nullptr,
       "template \"t\", line 1: Unterminated string literal"},
      {"deep nesting is an error, not a crash",
       {{"t", "{{ " + std::string(5000, '(') + "1" + std::string(5000, ')') + " }}"}}, kDescs, nullptr,
       "template \"t\", line 1: Expression nested too deeply"},
      {"long operator chains are bounded",
       {{"t", [] {
          // A flat chain of 5000 additions is expected to hit the same depth limit as 5000 nested
          // parentheses, so the parser must count a left-associative chain as nesting.
          std::string s = "{{ 1";
          for (int i = 0; i < 5000; ++i) s += " + 1";
          return s + " }}";
        }()}},
       kDescs, nullptr, "template \"t\", line 1: Expression nested too deeply"},
  };
}

// Every row takes the same path: build, then render the first builtin, then compare either the
// output or Error::describe().
TEST(Template, Table) {
  RenderOptions options;
  // Without this, `now()` would read the system's local time and the date case would depend on
  // when it runs.
  options.clock = fixed_clock;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    // A build failure here is an outcome too: the error cases for unknown filters, missing parents
    // and cycles never reach render.
    Result<TemplateSet> set = TemplateSet::build(c.directory, c.builtins);
    std::optional<Error> error;
    std::string out;
    if (!set) {
      error = set.error();
    } else {
      // render_append keeps partial output, so an unexpected success or failure can show what had
      // been produced.
      error = set->render_append(out, c.builtins.front().name, context_of(c.context), options);
    }
    if (c.expected) {
      // gtest evaluates the streamed message only on failure, so describe() runs only when error
      // holds a value.
      EXPECT_FALSE(error) << error->describe();
      EXPECT_EQ(out, c.expected);
    } else {
      // Prints the output a case produced when it was expected to fail.
      EXPECT_TRUE(error) << "rendered: " << out;
      // Stops before the comparison below would dereference an empty optional.
      if (!error) continue;
      if (c.error) {
        EXPECT_EQ(error->describe(), c.error);
      }
    }
  }
}

// Mutated templates (user files in the template directory) must fail
// cleanly or render; never crash or run away.
TEST(Template, MutatedTemplatesFailCleanly) {
  // Fragments of template syntax and keywords, so that mutations often give nearly valid templates
  // that get past the lexer into the parser and renderer.
  static const std::string kPieces[] = {"{{", "}}", "{%", "%}", "{#", "#}", "-", "(", ")", "[", "]", "'", "\"",
                                        ".", "|", "::", "=", ",", " ", "\n", "if", "endif", "for", "endfor", "macro",
                                        "endmacro", "block", "extends", "include", "import", "9", "~", "*", "%"};
  // Mutations start from the table's own templates, error cases included.
  std::vector<Case> all = cases();
  // A fixed seed makes std::mt19937 yield the same sequence everywhere, so a crash shows up again
  // at the same round.
  std::mt19937 rng(1234);
  RenderOptions options;
  options.clock = fixed_clock;
  const json::Value ctx = context_of(kDescs);
  for (int round = 0; round < 2000; ++round) {
    // The modulo can favour low indices slightly; any case may be drawn.
    const Case& c = all[rng() % all.size()];
    std::vector<Source> sources = c.builtins;
    // Only builtin sources are edited; a case's directory templates pass to build untouched.
    Source& victim = sources[rng() % sources.size()];
    // Applies one to four edits to the chosen template.
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
      // The position runs from 0 up to the text's size, so text can be inserted after its last
      // character; erase at the size is within range.
      const std::size_t at = victim.text.empty() ? 0 : rng() % (victim.text.size() + 1);
      switch (rng() % 3) {
        case 0: victim.text.insert(at, kPieces[rng() % std::size(kPieces)]); break;
        // Removes up to three characters; std::string::erase shortens the count at the end of the
        // text.
        case 1: victim.text.erase(at, rng() % 4); break;
        // Any 7-bit byte, NUL and control characters included.
        default: victim.text.insert(at, 1, static_cast<char>(rng() % 128)); break;
      }
    }
    // The test has no time limit, so a round whose loop might now run for very long is dropped
    // rather than rendered.
    bool runaway = false;   // loops whose length the mutation may have blown up
    // Looks at every source, not just the edited one, since an edit may touch an argument of a
    // `range` call in any of them.
    for (const Source& src : sources) runaway |= src.text.find("range") != std::string::npos;
    if (runaway) continue;
    // A failed build is an accepted outcome; the test only requires that build and render return
    // instead of crashing or hanging.
    Result<TemplateSet> set = TemplateSet::build(c.directory, sources);
    if (!set) continue;
    std::string out;
    (void)set->render_append(out, sources.front().name, ctx, options);
  }
}

// Two render-time failures that concern the arguments, not the template text.
TEST(Template, ContextMustBeAMapAndTemplateMustExist) {
  Result<TemplateSet> set = TemplateSet::build({}, {{"t", "x"}});
  ASSERT_TRUE(set);
  // A plain integer is not a map, so there are no variables to bind and render must fail; only the
  // failure is checked, not its text.
  EXPECT_FALSE(set->render("t", json::Value(1)));
  Result<std::string> r = set->render("none.j2", json::Object{});
  ASSERT_FALSE(r);
  // A template missing at the top level has no position, so the text has no line part.
  EXPECT_EQ(r.error().describe(), "template \"none.j2\": Template \"none.j2\" not found");
  // failure_text adds the "tessar-template: " prefix to describe().
  EXPECT_EQ(failure_text(r.error()), "tessar-template: template \"none.j2\": Template \"none.j2\" not found");
}

// The registry is process-wide, so the size check holds only while these two names are all that
// has been registered before this test runs.
TEST(Template, BuiltinRegistration) {
  register_builtin("reg-a.j2", "first");
  register_builtin("reg-b.j2", "b");
  // Re-registering a name replaces its text but keeps its first position, so reg-a.j2 stays first
  // with the newer text.
  register_builtin("reg-a.j2", "second");
  std::vector<Source> all = builtin_templates();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "reg-a.j2");
  EXPECT_EQ(all[0].text, "second");
}

// The directory overlay on a real directory tree: nested names, links
// followed, link cycles not entered twice, other files ignored.
class Overlay : public ::testing::Test {
protected:
  // Each test gets its own tree, with templates/x/deep made up front for the nested-name cases.
  void SetUp() override {
    // The process id and the test name keep parallel runs and the three Overlay tests from sharing
    // a directory.
    root_ = std::filesystem::temp_directory_path() /
            ("tessar-template-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same process id left there.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "templates/x/deep");
  }
  // remove_all removes the symlinks themselves, not what they point to.
  void TearDown() override { std::filesystem::remove_all(root_); }
  void write(const std::string& rel, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next call; rel must name a directory that already exists.
    std::ofstream(root_ / rel) << text;
  }
  std::filesystem::path root_;
};

// One tree holding each kind of entry the loader has to sort out.
TEST_F(Overlay, LoadsNestedFilesFollowsLinksAndSurvivesCycles) {
  write("templates/cc-inf.j2", "dir-version");
  write("templates/x/y.j2", "y{{ v }}");
  write("templates/x/deep/z.j2", "{% extends 'x/y.j2' %}");
  write("templates/notes.txt", "not a template");
  write("outside.j2", "linked");
  // A file link whose target lies outside the templates directory; it is listed under the link's
  // name with the target's text.
  std::filesystem::create_symlink(root_ / "outside.j2", root_ / "templates/link.j2");
  // A directory link back to templates itself; were it entered, every name would repeat below
  // x/loop without end.
  std::filesystem::create_directory_symlink(root_ / "templates", root_ / "templates/x/loop");
  // A link to nothing is neither a readable file nor an error, so it is left out of the result.
  std::filesystem::create_symlink(root_ / "nowhere.j2", root_ / "templates/dangling.j2");

  Result<std::vector<Source>> dir = load_directory(root_ / "templates");
  ASSERT_TRUE(dir) << dir.error().describe();
  std::vector<std::string> names;
  for (const Source& s : dir.value()) names.push_back(s.name);
  // notes.txt is missing because only ".j2" names count; the order is by name, with nested paths
  // joined by "/".
  EXPECT_EQ(names, (std::vector<std::string>{"cc-inf.j2", "link.j2", "x/deep/z.j2", "x/y.j2"}));

  // The builtin cc-inf.j2 replaces the directory file of the same name.
  Result<TemplateSet> set = TemplateSet::build(dir.value(), {{"cc-inf.j2", "builtin"}});
  ASSERT_TRUE(set) << set.error().describe();
  EXPECT_EQ(set->render("cc-inf.j2", json::Object{}).value(), "builtin");
  EXPECT_EQ(set->render("link.j2", json::Object{}).value(), "linked");
  // z.j2 may extend x/y.j2 because both are directory templates; v reaches the parent's text.
  EXPECT_EQ(set->render("x/deep/z.j2", json::Object{{"v", 1}}).value(), "y1");
}

TEST_F(Overlay, MissingDirectoryIsEmptyAndBrokenTemplateFailsTheBuild) {
  // A missing directory gives an empty list, not an error.
  Result<std::vector<Source>> none = load_directory(root_ / "no-such-dir");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().empty());

  // Loading reads the text without parsing it, so the broken file surfaces only at build.
  write("templates/x/broken.j2", "{% for %}");
  Result<std::vector<Source>> dir = load_directory(root_ / "templates");
  ASSERT_TRUE(dir);
  Result<TemplateSet> set = TemplateSet::build(dir.value(), {});
  ASSERT_FALSE(set);
  // The error names the file by its path relative to the templates directory.
  EXPECT_EQ(set.error().describe(), "template \"x/broken.j2\", line 1: Expected a loop variable, found \"%}\"");
}

// The process-wide set reads "templates" below the working directory once,
// then adds the registered built-ins over it.
TEST_F(Overlay, ProcessSetReadsWorkingDirectoryOnce) {
  // The directory version must lose to the builtin registered below.
  write("templates/cc-inf.j2", "directory");
  write("templates/x/deep/cc-inf-utctime.j2", "utc");
  // The builtin includes a directory template; include is resolved at render, so it reaches across
  // the two sources.
  register_builtin("cc-inf.j2", "builtin{% include 'x/deep/cc-inf-utctime.j2' %}");
  const std::filesystem::path cwd = std::filesystem::current_path();
  // process_templates reads "templates" below the working directory, so root_ must be the working
  // directory when it first runs.
  std::filesystem::current_path(root_);
  // Works only if this is the process's first call, since the result is kept from then on.
  const Result<TemplateSet>& set = process_templates();
  // Written after the first call, so a set that is read only once must not contain it.
  write("templates/late.j2", "too late");
  const Result<TemplateSet>& again = process_templates();
  // Restored before the assertions, because a failing ASSERT returns early and TearDown would then
  // delete the working directory.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(set) << set.error().describe();
  // Both calls hand back the same kept object.
  EXPECT_EQ(&set, &again);
  // The builtin text followed by the included directory file gives "builtinutc".
  EXPECT_EQ(set->render("cc-inf.j2", json::Object{}).value(), "builtinutc");
  EXPECT_FALSE(set->contains("late.j2"));
}

}  // namespace
}  // namespace tessar::tmpl
