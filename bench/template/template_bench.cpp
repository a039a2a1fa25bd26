// Renders a descriptor-table template over a synthetic codec model of a
// few thousand descriptors; throughput counts the bytes of output.
#include <benchmark/benchmark.h>

#include <string>

#include "tessar-template/template.h"

namespace {

using namespace tessar;

// Builds a deterministic model in which i picks every variation. For example, i = 6 gives kind
// "Venum" (6 % 7), ASN1C_ATTR_CONSTR_EXT with VALUE 1024 (6 % 3 == 0), no __FAT_T__ (6 % 4 != 0),
// a null lb (even i), ub 6*1000+65535 = 71535, and no members (6 % 6 == 0).
json::Value make_context(int descriptors) {
  static const char* kKinds[] = {"Vint", "Vbitstr", "Voctstr", "Vstru", "Vchoice", "Vlist", "Venum"};
  json::Array descs;
  for (int i = 0; i < descriptors; ++i) {
    json::Object d;
    const std::string name = "ProtocolIE-Field" + std::to_string(i);
    d.set("id", i);
    d.set("name", name);
    d.set("display", "S1ap_ProtocolIE_Field" + std::to_string(i));
    d.set("macro_display", "S1AP_PROTOCOLIE_FIELD" + std::to_string(i));
    const char* kind = kKinds[i % 7];
    json::Object info;
    // info has one key, named after the kind, holding [i % 5, 16]. The template picks its branch
    // by testing which key is present.
    info.set(kind, json::Array{i % 5, 16});
    d.set("info", std::move(info));
    json::Object attrs;
    if (i % 3 == 0) attrs.set("ASN1C_ATTR_CONSTR_EXT", 1);
    if (i % 4 == 0) attrs.set("__FAT_T__", 1);
    attrs.set("VALUE", i % 3 == 0 ? 1024 : 0);
    d.set("attrs", std::move(attrs));
    // Odd i gets lb 0 and even i gets null, so half the descriptors go through the template's
    // default(value=0).
    d.set("lb", i % 2 ? json::Value(0) : json::Value());
    // Casting to json::Int before multiplying performs i*1000 in that type rather than in int.
    d.set("ub", static_cast<json::Int>(i) * 1000 + 65535);
    d.set("stdoid", "ASN_APER");
    d.set("enc", std::string("AsnPerEncode") + kind);
    d.set("dec", std::string("AsnPerDecode") + kind);
    // These 24 filler keys are not read by the template. They only make each object larger to look
    // up in.
    for (int k = 0; k < 24; ++k) d.set("field" + std::to_string(k), k);   // a descriptor has ~39 keys
    json::Array members;
    for (int m = 0; m < i % 6; ++m) {
      json::Object mem;
      mem.set("name", "member" + std::to_string(m));
      mem.set("display", "member_" + std::to_string(m));
      // Taking the value modulo descriptors keeps refid within 0..descriptors-1, wrapping near the
      // end. For example, i = 499 and m = 3 with 500 descriptors gives 2.
      mem.set("refid", (i + m) % descriptors);
      mem.set("pridx", m);
      mem.set("attrs", json::Object{{"ASN_MEM_OPTIONAL", 1}, {"VALUE", 1}});
      members.push_back(std::move(mem));
    }
    d.set("members", std::move(members));
    descs.push_back(std::move(d));
  }
  json::Object ctx;
  ctx.set("namespace", "s1ap");
  ctx.set("nsprefix", "S1ap");
  ctx.set("method", 1);
  ctx.set("descriptors", std::move(descs));
  return ctx;
}

// Produces one array row per descriptor and a members table only for descriptors that have
// members. Row size depends on the kind. For example, i = 1 is Vbitstr with info [1,16], which
// renders 1*256+16 = 272.
const char* kTable = R"({% import "macros.j2" as macros -%}
/* generated for {{ namespace }} */
static const AsnDescriptor g_{{ nsprefix }}Descriptors[{{ descriptors | length }}] = {
{%- for desc in descriptors %}
    /* {{ desc.id }}: {{ desc.name }} */
    { {{ desc.id }}, "{{ desc.name }}", {{ desc.attrs.VALUE }}, {{ desc.lb | default(value=0) }}LL, {{ desc.ub }}LL,
      {% if "Vbitstr" in desc.info %}{{ desc.info.Vbitstr[0] * 256 + desc.info.Vbitstr[1] }}{% elif "Vint" in desc.info %}{{ desc.info.Vint[0] | abs * 256 }}{% else %}0{% endif %},
      {{ desc.enc }}, {{ desc.dec }}, {% if "__FAT_T__" in desc.attrs %}1{% else %}0{% endif %},
      {{ desc.members | length }}, {% if desc.members %}&g_{{ nsprefix }}Members{{ desc.id }}[0]{% else %}NULL{% endif %} }{% if not loop.last %},{% endif %}
{%- endfor %}
};
{% for desc in descriptors %}{% if desc.members %}
static const AsnMember g_{{ nsprefix }}Members{{ desc.id }}[] = {
{%- for memb in desc.members %}
    {{ macros::member(m=memb, parent=desc) }}
{%- endfor %}
};
{% endif %}{% endfor %})";

// Receives a member and its parent descriptor so that offsetof can name the parent's struct and
// the member's field.
const char* kMacros = R"({% macro member(m, parent) -%}
{ "{{ m.name }}", {{ m.refid }}, offsetof({{ parent.display }}, {{ m.display }}), {{ m.attrs.VALUE }}, {{ m.pridx }} },
{%- endmacro %})";

void BM_RenderTable(benchmark::State& state) {
  const json::Value ctx = make_context(static_cast<int>(state.range(0)));
  // Registers both templates under the names that "table.j2" uses, so the import of "macros.j2"
  // resolves. A build failure skips with its description.
  auto set = tmpl::TemplateSet::build({}, {{"table.j2", kTable}, {"macros.j2", kMacros}});
  if (!set) {
    state.SkipWithError(set.error().describe().c_str());
    return;
  }
  std::size_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    // The output string is reused across iterations, and clearing it keeps each render's size
    // separate.
    out.clear();
    auto err = set->render_append(out, "table.j2", ctx);
    if (err) {
      state.SkipWithError(err->describe().c_str());
      return;
    }
    // Output sizes are summed over all iterations, so SetBytesProcessed reports rendered bytes per
    // second. output_bytes is the size of one render.
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_bytes"] = static_cast<double>(out.size());
}
// Arguments of 500 and 5000 descriptors show how render time grows with model size.
BENCHMARK(BM_RenderTable)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
