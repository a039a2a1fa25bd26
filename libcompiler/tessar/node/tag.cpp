#include "tessar/node/tag.h"

namespace tessar::node {

const char* tag_class_name(TagClass c) {
    switch (c) {
    case TagClass::Universal: return "Universal";
    case TagClass::Application: return "Application";
    case TagClass::ContextSpecific: return "ContextSpecific";
    case TagClass::Private: return "Private";
    }
    return "?";
}

const char* tag_mode_name(TagMode m) {
    return m == TagMode::Explicit ? "Explicit" : "Implicit";
}

std::string i128_text(i128 v) {
    // Work on the magnitude as unsigned so that the smallest value does not overflow.
    unsigned __int128 mag = v < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                                  : static_cast<unsigned __int128>(v);
    char buf[48];
    int pos = sizeof buf;
    do {
        buf[--pos] = static_cast<char>('0' + static_cast<int>(mag % 10));
        mag /= 10;
    } while (mag != 0);
    if (v < 0) buf[--pos] = '-';
    return std::string(buf + pos, sizeof buf - static_cast<std::size_t>(pos));
}

std::string LocalTag::display() const {
    std::string s = "tag_class:";
    s += tag_class ? tag_class_name(*tag_class) : "None";
    s += ", tag_number:";
    s += tag_number ? i128_text(*tag_number) : "None";
    s += ", tag_mode:";
    s += tag_mode ? tag_mode_name(*tag_mode) : "None";
    return s;
}

}  // namespace tessar::node
