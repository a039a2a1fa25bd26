/* Array sizes for the lists that demo_limits.json names. */
#ifndef DEMO_LIMITS_H
#define DEMO_LIMITS_H

/* IEs in one protocol-IE container: the four SetupRequest IEs and room
 * for IEs of later releases. */
#define DEMO_MAX_IES 16

#endif
