#!/usr/bin/env python3
"""pyasn1 as a second reference BER decoder/encoder for the interop tests.

    pyasn1_ref.py MODULE < REQUESTS

MODULE is a fixture module of fixtures/ (S1apShaped, ExplicitTags or NamedBits), written
here once more as pyasn1 types. Each request line is "NAME TYPE HEX [PEER]":
the octets are decoded as TYPE (constraints checked, nothing may be left
over); with PEER, the octets another encoder wrote for the same value must
decode to an equal value. The answer line is "NAME ok" or "NAME error
REASON". Values are compared as pyasn1 prints them, not by pyasn1's own
encodings: its encoder writes some negative numbers with a redundant
leading octet.
"""
import sys

from pyasn1.codec.ber import decoder
from pyasn1.type import char, constraint, namedtype, namedval, tag, univ


def ctx(n):
    return tag.Tag(tag.tagClassContext, tag.tagFormatSimple, n)


def ctx_constructed(n):
    return tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, n)


def implicit(t, n):
    return t.subtype(implicitTag=ctx(n))


def explicit(t, n):
    return t.subtype(explicitTag=ctx_constructed(n))


def automatic(t, n):
    """The tag of the n-th component of an AUTOMATIC TAGS module: implicit,
    except on a CHOICE, whose tags are always explicit."""
    return explicit(t, n) if isinstance(t, univ.Choice) else implicit(t, n)


def integer(lb=None, ub=None):
    if lb is None:
        return univ.Integer()
    return univ.Integer().subtype(subtypeSpec=constraint.ValueRangeConstraint(lb, ub))


def sized(t, lb, ub):
    return t.subtype(subtypeSpec=constraint.ValueSizeConstraint(lb, ub))


def enumerated(*names):
    return univ.Enumerated(namedValues=namedval.NamedValues(*[(n, i) for i, n in enumerate(names)]))


def sequence(name, fields, tagging=automatic):
    """fields: (name, type, optional); tagging numbers them (None: as given)."""
    members = []
    for i, (field, t, optional) in enumerate(fields):
        t = tagging(t, i) if tagging else t
        members.append(namedtype.OptionalNamedType(field, t) if optional else namedtype.NamedType(field, t))
    return type(name, (univ.Sequence,), {"componentType": namedtype.NamedTypes(*members)})()


def choice(name, fields, tagging=automatic):
    members = [namedtype.NamedType(f, tagging(t, i) if tagging else t) for i, (f, t) in enumerate(fields)]
    return type(name, (univ.Choice,), {"componentType": namedtype.NamedTypes(*members)})()


def sequence_of(name, item, lb, ub):
    cls = type(name, (univ.SequenceOf,), {"componentType": item})
    return cls().subtype(subtypeSpec=constraint.ValueSizeConstraint(lb, ub))


def s1ap_shaped():
    small = integer(0, 255)
    counter = integer(0, 65535)
    offset = integer(-128, 127)
    bit_rate = integer(0, 10000000000)
    plmn = sized(univ.OctetString(), 3, 3)
    enb_id = choice("ENB-ID", [("macroENB-ID", sized(univ.BitString(), 20, 20)),
                               ("homeENB-ID", sized(univ.BitString(), 28, 28))])
    global_enb_id = sequence("Global-ENB-ID", [("pLMNidentity", plmn, False), ("eNB-ID", enb_id, False)])
    cause = choice("Cause", [
        ("radioNetwork", enumerated("unspecified", "tx2relocoverall-expiry", "successful-handover",
                                    "redirection-towards-1xRTT")),
        ("transport", enumerated("transport-resource-unavailable", "unspecified")),
        ("misc", small)])
    item = sequence("SupportedTAs-Item", [
        ("tAC", sized(univ.OctetString(), 2, 2), False),
        ("broadcastPLMNs", sequence_of("BPLMNs", plmn, 1, 6), False),
        ("extra", small, True)])
    erab_item = sequence("E-RABToBeSetupItem", [
        ("e-RAB-ID", integer(0, 15), False),
        ("qCI", small, False),
        ("transportLayerAddress", sized(univ.BitString(), 1, 160), False),
        ("gTP-TEID", sized(univ.OctetString(), 4, 4), False),
        ("nAS-PDU", sized(univ.OctetString(), 1, 300), True)])
    return {
        "Numbers": sequence("Numbers", [("small", small, False), ("counter", counter, False),
                                        ("offset", offset, False), ("delta", integer(-70000, 70000), False),
                                        ("wide", integer(), False)]),
        "UEAggregateMaximumBitrate": sequence("UEAggregateMaximumBitrate", [
            ("uEaggregateMaximumBitRateDL", bit_rate, False), ("uEaggregateMaximumBitRateUL", bit_rate, False)]),
        "Global-ENB-ID": global_enb_id,
        "SupportedTAs-Item": item,
        "Cause": cause,
        "Digits": char.IA5String().subtype(subtypeSpec=constraint.PermittedAlphabetConstraint(*"0123456789")),
        "S1SetupRequest": sequence("S1SetupRequest", [
            ("global-ENB-ID", global_enb_id, False),
            ("eNBname", sized(char.PrintableString(), 1, 150), True),
            ("supportedTAs", sequence_of("SupportedTAs", item, 1, 8), False),
            ("defaultPagingDRX", enumerated("v32", "v64", "v128", "v256"), False),
            ("cause", cause, True),
            ("urgent", univ.Boolean(), False),
            ("spare", univ.Null(), True),
            ("counter", counter, True),
            ("offset", offset, True)]),
        "E-RABToBeSetupList": sequence_of("E-RABToBeSetupList", erab_item, 1, 4),
    }


def explicit_tags():
    pick = choice("Pick", [("flag", univ.Boolean()), ("octets", sized(univ.OctetString(), 0, 8))], explicit)
    pair = sequence("Pair", [
        ("a", explicit(integer(0, 255), 0), False),
        ("b", explicit(sized(char.IA5String(), 1, 8), 1), True),
        ("c", explicit(pick, 2), False),
        ("d", implicit(integer(-5, 5), 3), True)], None)
    header = sequence("Header", [("id", explicit(counter_type(), 0), False), ("pair", explicit(pair, 1), False)],
                      None).subtype(implicitTag=tag.Tag(tag.tagClassApplication, tag.tagFormatConstructed, 3))
    plain = sequence("Plain", [
        ("a", integer(0, 7), False),
        ("b", univ.Boolean(), True),
        ("c", sized(univ.OctetString(), 2, 4), False),
        ("d", sized(char.VisibleString(), 0, 10), True),
        ("e", pick, True),
        ("f", sequence_of("Plain-f", pair, 0, 3), False)], None)
    code = integer(0, 255).subtype(explicitTag=tag.Tag(tag.tagClassApplication, tag.tagFormatConstructed, 4))
    alias = integer(0, 7).subtype(explicitTag=tag.Tag(tag.tagClassApplication, tag.tagFormatConstructed, 6))
    ranked = code.subtype(subtypeSpec=constraint.ValueRangeConstraint(1, 9))
    wrapped = sequence("Wrapped", [
        ("header", explicit(header, 7), True),
        ("code", explicit(code, 8), False),
        ("alias", alias, False),
        ("ranked", ranked, False),
        ("inner", implicit(code, 9), True),  # replaces the explicit [APPLICATION 4]: constructed
        ("codes", sequence_of("Codes", explicit(code, 5), 1, 2), False)], None)
    return {"Pick": pick, "Pair": pair, "Header": header, "Plain": plain, "Wrapped": wrapped}


def counter_type():
    return integer(0, 65535)


def named_bits():
    def bits(names, lb=None, ub=None):
        t = univ.BitString(namedValues=namedval.NamedValues(*names))
        return t if lb is None else sized(t, lb, ub)

    flags = [("ue-id", 0), ("ho", 1), ("tau", 3)]
    return {
        "UeFlags": bits(flags, 8, 8),
        "Wide12": bits([(n, i) for i, n in enumerate("abcdefghij")], 12, 12),
        "Sparse32": bits([("first", 0), ("last", 31)], 32, 32),
        "RangedFlags": bits(flags, 1, 4),
        "FreeFlags": bits(flags),
        "Long40": bits([("first", 0), ("last", 39)], 40, 40),
    }


MODULES = {"S1apShaped": s1ap_shaped, "ExplicitTags": explicit_tags, "NamedBits": named_bits}


def decode(spec, hex_text):
    value, rest = decoder.decode(bytes.fromhex(hex_text), asn1Spec=spec)
    if rest:
        raise ValueError("%d octets left over" % len(rest))
    return value


def answer(types, line):
    name, type_name, hex_text, peer = (line.split() + ["", ""])[:4]
    try:
        value = decode(types[type_name], hex_text).prettyPrint()
        if peer and decode(types[type_name], peer).prettyPrint() != value:
            return "%s error the peer's octets decode to another value: %s" % (name, " ".join(value.split()))
        return "%s ok" % name
    except Exception as e:  # every failure is an answer
        return "%s error %s" % (name, " ".join(str(e).split())[:300] or type(e).__name__)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in MODULES:
        sys.stderr.write("usage: pyasn1_ref.py %s < requests\n" % "|".join(MODULES))
        return 2
    types = MODULES[sys.argv[1]]()
    for line in sys.stdin:
        if line.strip():
            print(answer(types, line.strip()), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
