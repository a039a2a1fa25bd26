// Values of fixtures/explicit_tags.asn through its generated BER tables.
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "peer_rows.h"

extern "C" AsnDescriptor g_explicit_tagsDescriptors[];

namespace tessar_interop {

namespace {

// DESC(T) is the address of type T's entry in the generated table, found by its generated index;
// for example, DESC(PAIR) is &g_explicit_tagsDescriptors[CODEC_IDX_EXPLICIT_TAGS_PAIR].
#define DESC(T) (&g_explicit_tagsDescriptors[CODEC_IDX_EXPLICIT_TAGS_##T])

// Sets the selector before the octets, so the union holds the octets alternative; n must fit in
// item, and n = 0 gives the {octets, <<>>} of the header rows.
void pick_octets(Pick *p, const char *octets, uint16_t n)
{
    p->choice = PICK_OCTETS;
    p->u.octets.len = n;
    memcpy(p->u.octets.item, octets, n);
}

// A flag of 0 or 1 stands for Erlang's false or true.
void pick_flag(Pick *p, uint8_t flag)
{
    p->choice = PICK_FLAG;
    p->u.flag = flag;
}

// Fills every member of Pair, to match kPairFull; the pair_full row and the second item of
// plain_full's f both use it.
void pair_full(Pair *p)
{
    // Without these presence bits, b and d would be left out even though they are filled, as the
    // terms of pair_minimal show.
    p->bitBPresent = p->bitDPresent = 1;
    p->a = 5;
    p->b.len = 2;
    memcpy(p->b.item, "hi", 2);
    pick_octets(&p->c, "\x01\x02\x03", 3);
    p->d = -3;
}

// Used both alone and inside plain_full's list, so the term for Pair is written once.
const char *const kPairFull = "#{a => 5, b => \"hi\", c => {octets, <<1,2,3>>}, d => -3}";

// With optionals false, header and inner stay absent, as in wrapped_minimal's term.
void wrapped(Wrapped *w, bool optionals)
{
    w->code = 1;
    w->alias = 2;
    w->ranked = 3;
    w->codes.cnt = 2;
    w->codes.item[0] = 5;
    w->codes.item[1] = 6;
    if (!optionals) return;
    w->bitHeaderPresent = w->bitInnerPresent = 1;
    w->header.id = 300;
    // Only c of the nested pair is set, so a stays 0, which matches pair => #{a => 0, c =>
    // {octets, <<>>}}.
    pick_octets(&w->header.pair.c, "", 0);
    w->inner = 4;
}

}  // namespace

// The suite is built once as a function-local static; each row gives a name, a type, a descriptor,
// a fill, Erlang's term and, where one is needed, a departure note.
const PeerSuite &explicit_tags_suite()
{
    static const PeerSuite suite{
        "explicit_tags.asn", "ExplicitTags", "ber",
        {
            { "pair_full", "Pair", DESC(PAIR), [](void *p) { pair_full(static_cast<Pair *>(p)); }, kPairFull },
            { "pair_minimal", "Pair", DESC(PAIR),
              [](void *p) {
                  static_cast<Pair *>(p)->a = 255;
                  pick_flag(&static_cast<Pair *>(p)->c, 0);
              },
              "#{a => 255, c => {flag, false}}" },
            { "pair_true", "Pair", DESC(PAIR),
              [](void *p) {
                  static_cast<Pair *>(p)->a = 1;
                  // Flag 1 is the TRUE whose content octet the row's note says departs from
                  // X.690's FF.
                  pick_flag(&static_cast<Pair *>(p)->c, 1);
              },
              "#{a => 1, c => {flag, true}}",
              "TRUE goes out as the octet 01, where X.690 encoders write FF; both peers read it as TRUE" },
            { "header", "Header", DESC(HEADER),
              [](void *p) {
                  Header *h = static_cast<Header *>(p);
                  h->id = 300;
                  pick_octets(&h->pair.c, "", 0);
              },
              "#{id => 300, pair => #{a => 0, c => {octets, <<>>}}}" },
            { "plain_full", "Plain", DESC(PLAIN),
              [](void *p) {
                  Plain *v = static_cast<Plain *>(p);
                  // b = 0 is Erlang's false; the first item of f sets only a and c, and the second
                  // is a full pair.
                  v->bitBPresent = v->bitDPresent = v->bitEPresent = 1;
                  v->a = 7;
                  v->b = 0;
                  v->c.len = 2;
                  memcpy(v->c.item, "\x01\x02", 2);
                  v->d.len = 3;
                  memcpy(v->d.item, "vis", 3);
                  pick_flag(&v->e, 0);
                  v->f.cnt = 2;
                  v->f.item[0].a = 1;
                  pick_flag(&v->f.item[0].c, 0);
                  pair_full(&v->f.item[1]);
              },
              std::string("#{a => 7, b => false, c => <<1,2>>, d => \"vis\", e => {flag, false}, f => "
                          "[#{a => 1, c => {flag, false}}, ") + kPairFull + "]}" },
            { "plain_minimal", "Plain", DESC(PLAIN),
              [](void *p) {
                  Plain *v = static_cast<Plain *>(p);
                  // Only c is set; f's count of 0 makes the [] in the term.
                  v->c.len = 4;
                  memcpy(v->c.item, "\x01\x02\x03\x04", 4);
              },
              "#{a => 0, c => <<1,2,3,4>>, f => []}" },
            { "plain_untagged_choice_only", "Plain", DESC(PLAIN),
              [](void *p) {
                  Plain *v = static_cast<Plain *>(p);
                  v->bitEPresent = 1;
                  v->a = 1;
                  // The length is set without copying any octets, so both stay 0 and Erlang sees
                  // <<0,0>>.
                  v->c.len = 2;
                  // e is present with the empty octets alternative, the only CHOICE in Plain that
                  // carries no tag of its own.
                  pick_octets(&v->e, "", 0);
              },
              "#{a => 1, c => <<0,0>>, e => {octets, <<>>}, f => []}" },
            // [7] EXPLICIT over Header's [APPLICATION 3], [8] and [5] over Code's
            // [APPLICATION 4] (explicit by the module's default, as are Alias's
            // and, through Code, Ranked's); [9] IMPLICIT replaces an explicit tag
            // and so stands constructed around the INTEGER
            { "wrapped_full", "Wrapped", DESC(WRAPPED), [](void *p) { wrapped(static_cast<Wrapped *>(p), true); },
              "#{header => #{id => 300, pair => #{a => 0, c => {octets, <<>>}}}, code => 1, alias => 2, "
              "ranked => 3, inner => 4, codes => [5, 6]}" },
            { "wrapped_minimal", "Wrapped", DESC(WRAPPED), [](void *p) { wrapped(static_cast<Wrapped *>(p), false); },
              "#{code => 1, alias => 2, ranked => 3, codes => [5, 6]}" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
