/* The FEC header's public header, compiled as strict C99. */
#include "vuro/fec_header.h"

/* Called from the C++ tests so that this translation unit is linked and run. */
int vuro_fec_header_c99_version_of(const uint8_t* bytes)
{
    CRsFecHeader* header = newCRsFecHeader(0);
    SSRCEntry entry;
    int version = CRsFecHeader_GetVersionFromHeader(NULL, bytes);
    (void)CRsFecHeader_ReadSSRCEntryFromHeader(header, &entry, bytes, 8, 0);
    deleteCRsFecHeader(header);
    return version;
}
