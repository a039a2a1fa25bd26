// Values of fixtures/eper_fields.asn through its generated tables (aligned
// PER with EPER fields).
#include <cstring>

#include "codec_index.h"
#include "codec_interfaces.h"
#include "peer_rows.h"

extern "C" AsnDescriptor g_eper_fieldsDescriptors[];

namespace tessar_interop {

namespace {

#define DESC(T) (&g_eper_fieldsDescriptors[CODEC_IDX_EPER_FIELDS_##T])

void report(void *p, bool note)
{
    Report *r = static_cast<Report *>(p);
    r->flag = 1;
    r->octet = 200;
    r->level = 5;
    r->word = 0x1234;
    r->signedOctet = -100;
    r->signedWord = -12345;
    if (!note) return;
    r->bitNotePresent = 1;
    r->note.len = 2;
    memcpy(r->note.item, "\x01\x02", 2);
}

}  // namespace

// The 8- and 16-bit fields hold the same octets as aligned PER's one- and
// two-octet constrained whole numbers (ranges of 256 and 65536 values);
// the 32-bit fields are EPER's own form.
const PeerSuite &eper_fields_suite()
{
    static const PeerSuite suite{
        "eper_fields.asn", "EperFields", "per",
        {
            { "report", "Report", DESC(REPORT), [](void *p) { report(p, true); },
              "#{flag => true, octet => 200, level => 5, word => 4660, signedOctet => -100, note => <<1,2>>, "
              "signedWord => -12345}" },
            { "report_no_note", "Report", DESC(REPORT), [](void *p) { report(p, false); },
              "#{flag => true, octet => 200, level => 5, word => 4660, signedOctet => -100, signedWord => -12345}" },
            { "totals", "Totals", DESC(TOTALS),
              [](void *p) {
                  Totals *t = static_cast<Totals *>(p);
                  t->level = 3;
                  t->total = 0xDEADBEEF;
                  t->signedTotal = -2;
              },
              "#{level => 3, total => 3735928559, signedTotal => -2}",
              "32-bit EPER fields are whole octets after the alignment, not aligned PER's length and octets",
              false, "60DEADBEEF7FFFFFFE" },
        },
    };
    return suite;
}

}  // namespace tessar_interop
