/* Every public C header, compiled as strict C99: this file builds only if they are. */
#include "vuro/fec_encoder.h"
#include "vuro/fec_header.h"
#include "vuro/fec_level.h"
#include "vuro/log.h"
#include "vuro/loss_window.h"

static bool DeclineAll(int32_t level)
{
    (void)level;
    return false;
}

/* Called from the C++ tests so that the C translation unit is linked and run. */
int vuro_c99_headers_link(void)
{
    vuro_log_set_is_logging_func(DeclineAll);
    return 1;
}
