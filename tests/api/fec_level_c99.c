/* The level calculator's and loss window's public headers, compiled as strict C99. */
#include "vuro/fec_level.h"
#include "vuro/loss_window.h"

/* Called from the C++ tests so that this translation unit is linked and run. */
int vuro_fec_level_c99_fill_answer(void)
{
    VuroFecLevel* level = newVuroFecLevel();
    VuroCLossWindow* window = VuroCLossWindow_new(3, 1);
    int answer;
    VuroFecLevel_setFecFillLevel(level, 1000);
    answer = VuroFecLevel_BlockProtectionLevel(level, 500, 10, 1000, 1200);
    answer += VuroCLossWindow_feedbackReceived(window, 0.0f, 10);
    VuroCLossWindow_destroy(window);
    deleteVuroFecLevel(level);
    return answer;
}
