/* A C host built against an installed libvuro: it only has to compile, link and run. */
#include <stdio.h>

#include "vuro/log.h"

static bool LogErrorsOnly(int32_t level)
{
    return level >= VURO_LOG_LEVEL_ERROR;
}

int main(void)
{
    vuro_log_set_is_logging_func(LogErrorsOnly);
    puts("host linked against libvuro");
    return 0;
}
