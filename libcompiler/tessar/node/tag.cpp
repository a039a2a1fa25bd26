/*
 * Gives the printable names of tag classes and modes, and builds a LocalTag's display text in the
 * fixed order class, number, mode, showing None for each absent part.
 */
#include "tessar/node/tag.h"

namespace tessar::node {

const char* tag_class_name(TagClass c) {
    switch (c) {
    case TagClass::Universal: return "Universal";
    case TagClass::Application: return "Application";
    case TagClass::ContextSpecific: return "ContextSpecific";
    case TagClass::Private: return "Private";
    }
    // A value outside the listed classes shows as "?".
    return "?";
}

const char* tag_mode_name(TagMode m) {
    // Only Explicit is tested for, so any other value shows as Implicit.
    return m == TagMode::Explicit ? "Explicit" : "Implicit";
}

std::string LocalTag::display() const {
    std::string s = "tag_class:";
    s += tag_class ? tag_class_name(*tag_class) : "None";
    s += ", tag_number:";
    s += tag_number ? tessar_log::to_decimal(*tag_number) : "None";
    s += ", tag_mode:";
    s += tag_mode ? tag_mode_name(*tag_mode) : "None";
    return s;
}

}  // namespace tessar::node
