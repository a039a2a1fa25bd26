// A small compile model covering every ASN.1 kind the C back end writes,
// named by CcStyle and laid out the way the renderer lays out its context
// (descriptors in dependency order, one common member table).
#pragma once

#include <string>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/meta/desc.h"

namespace fixture {

using namespace tessar::meta;
using tessar::json::Array;
using tessar::json::Object;
using tessar::json::Value;

// Descriptor ids of the fixture.
enum Id : std::uint16_t {
    kSmall, kInt16, kBig, kNeg, kPlainInt, kRatio, kColour, kFlags, kBits, kFixedBits, kOctets, kWord,
    kName, kBool, kNull, kItems, kMany, kPick, kRecord, kAlias, kEmpty, kCount
};

// The descriptors, named by CcStyle, with aligned PER routines.
std::vector<CodecDesc> descriptors(bool ber = false);

// The same descriptors named by RustStyle (no tables, no prefix); the type
// named INTEGER is displayed "u8", as a type named like a Rust integer.
std::vector<CodecDesc> rust_descriptors();

// The value descriptors; `raw_text` puts raw characters (a quote, a
// backslash, a line break, a trigraph) into a string value instead of byte
// escapes.
std::vector<CodecValueDesc> values(const std::vector<CodecDesc>& descs, bool raw_text);

// The template context the renderer would give for these records: method
// code, namespace, descriptors, values and the member tables.
Value context(const std::vector<CodecDesc>& descs, const std::vector<CodecValueDesc>& values,
              tessar::context::EncodeMethod method, const std::string& ns);

}  // namespace fixture
