/* C array sizes of the S1AP lists named in s1ap_limits.json. Without them
 * every list holds 255 items of its IE union, nested lists multiply, and a
 * message value such as E-RABSetupRequest takes over 500 MB; with them it
 * takes about 50 KB, as in an application that sizes its lists to need. */
#ifndef TESSAR_INTEROP_LIMITS_H
#define TESSAR_INTEROP_LIMITS_H

#define INTEROP_MAX_IES 16        /* protocol IEs of one message */
#define INTEROP_MAX_EXTENSIONS 2  /* extension IEs of one item */
#define INTEROP_MAX_LIST 8        /* items of the other lists named in the file */

#endif
