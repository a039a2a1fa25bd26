/* The library's version: the one number Asn1GetProductVersion reports and
 * orvane.pc carries (libcodec/CMakeLists.txt reads it from here). */
#ifndef ORVANE_VERSION_H
#define ORVANE_VERSION_H

#define ORVANE_VERSION "2.3.1"

#endif /* ORVANE_VERSION_H */
