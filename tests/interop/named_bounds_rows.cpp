// Values of fixtures/named_bounds.asn. This file is built once for each of
// the tables tessar-cli generates from the module (aligned and unaligned
// PER; fixture_table.h): FIXTURE_SUITE names the suite and FIXTURE_CODEC
// Erlang's codec.
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "fixture_table.h"
#include "peer_rows.h"

namespace tessar_interop {

namespace {

template <class T> void set(void *p, T v)
{
    *static_cast<T *>(p) = v;
}

}  // namespace

// Each row's bytes depend on the range that the names of its constraint give:
// a range left out codes the value unconstrained (5 as 01 05 where 0..7
// gives a0), a named number read as the value of the same name (low as 3)
// leaves 1 out of range.
const PeerSuite &FIXTURE_SUITE()
{
    static const PeerSuite suite{
        "named_bounds.asn", "NamedBounds", FIXTURE_CODEC,
        {
            { "named_numbers_as_bounds", "Ranged", DESC(RANGED), [](void *p) { set<Ranged>(p, 5); }, "5" },
            { "named_number_before_a_value_of_its_name", "Ranged", DESC(RANGED), [](void *p) { set<Ranged>(p, 1); },
              "1" },
            { "named_numbers_as_single_values", "Picks", DESC(PICKS), [](void *p) { set<Picks>(p, 7); },
              "high" },
            { "a_value_and_a_named_number", "Upper", DESC(UPPER), [](void *p) { set<Upper>(p, 6); }, "6" },
            { "value_set", "Chosen", DESC(CHOSEN), [](void *p) { set<Chosen>(p, 2); }, "2" },
            { "extensible_value_set_marker_not_carried", "FromOpen", DESC(FROMOPEN),
              [](void *p) { set<FromOpen>(p, 2); }, "2" },
            { "value_set_in_an_extensible_constraint", "ChosenOrMore", DESC(CHOSENORMORE),
              [](void *p) { set<ChosenOrMore>(p, 2); }, "2" },
            { "value_set_extension_value", "ChosenOrMore", DESC(CHOSENORMORE),
              [](void *p) { set<ChosenOrMore>(p, 5); }, "5" },
            { "value_set_in_a_value_set", "FromWider", DESC(FROMWIDER), [](void *p) { set<FromWider>(p, 9); }, "9" },
            { "value_set_as_size", "Sized", DESC(SIZED),
              [](void *p) {
                  Sized *s = static_cast<Sized *>(p);
                  s->len = 3;
                  memcpy(s->item, "\x01\x02\x03", 3);
              },
              "<<1,2,3>>" },
            { "extensible_type_constrained", "Small", DESC(SMALL), [](void *p) { set<Small>(p, 5); }, "5" },
            { "extensible_constraint_on_a_type", "SmallExt", DESC(SMALLEXT), [](void *p) { set<SmallExt>(p, 5); },
              "5" },
            { "extensible_constraint_extension_value", "SmallExt", DESC(SMALLEXT),
              [](void *p) { set<SmallExt>(p, 200); }, "200" },
            { "constraint_on_a_constrained_type", "Tight", DESC(TIGHT), [](void *p) { set<Tight>(p, 5); }, "5" },
            { "enumerated_value_constraint", "Warm", DESC(WARM), [](void *p) { set<Warm>(p, COLOUR_GREEN); },
              "green" },
            { "members", "Message", DESC(MESSAGE),
              [](void *p) {
                  Message *m = static_cast<Message *>(p);
                  m->level = 5;
                  m->pick = 1;
                  m->octets.len = 2;
                  memcpy(m->octets.item, "\x01\x02", 2);
                  m->small = 3;
              },
              "#{level => 5, pick => 1, octets => <<1,2>>, small => 3}" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
