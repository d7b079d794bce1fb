/*
 * The loss window: turns the loss ratios a receiver reports into a recommended
 * protection level. Each report works out a level from the losses then in the
 * window of the last windowSize reports: the repair packets a block of the
 * report's k packets needs to cover the highest of them, rounded, plus one (0
 * for a report of no loss). The recommended level is the largest of the levels
 * of the last windowSize reports, so a high loss can hold its level for up to
 * windowSize - 1 reports after it has left the window, through the levels of
 * the lossy reports that came while it was in: with a window of 3 and k = 10,
 * losses of 0.5 then 0.1, 0.1, ... give 6 for two reports after the 0.5 left,
 * then 2.
 *
 * Call order: VuroCLossWindow_new, then VuroCLossWindow_feedbackReceived for
 * every loss report and the getters whenever wanted; VuroCLossWindow_destroy at
 * the end. A report raises the level only once the window holds at least
 * minLossyEntries lossy reports (loss above 0); the level falls back only as the
 * larger levels leave the window. One thread at a time per object.
 *
 * NULL: a NULL window does nothing and answers 0 (0.0 for the highest loss).
 */
#ifndef VURO_LOSS_WINDOW_H
#define VURO_LOSS_WINDOW_H

#include <stdint.h>

#include "vuro/export.h"

#ifdef __cplusplus
namespace DALKVURO {
class VuroCLossWindow;
}
typedef DALKVURO::VuroCLossWindow VuroCLossWindow;
#else
typedef struct VuroCLossWindow VuroCLossWindow;
#endif

VURO_EXTERN_C_BEGIN

/* A window of windowSize reports (0 counts as 1). Never NULL. */
VURO_API VuroCLossWindow* VuroCLossWindow_new(uint32_t windowSize, uint32_t minLossyEntries);
/* Frees a window; NULL does nothing. */
VURO_API void VuroCLossWindow_destroy(VuroCLossWindow* window);
/* Records one loss ratio (0 to 1) for a block of k packets. Returns 1 when the
 * recommended level changed, else 0. */
VURO_API int VuroCLossWindow_feedbackReceived(VuroCLossWindow* window, float loss, uint32_t k);
/* The largest level of the window: 0 when empty, until minLossyEntries lossy
 * reports are in the window, and again once the lossy ones have left it. A
 * level callback that passes 0 on to an encoder at K drops the block without
 * repair. */
VURO_API uint32_t VuroCLossWindow_getRecommendedProtectionLevel(const VuroCLossWindow* window);
/* The largest loss of the window, 0.0 when empty or when no loss is above 0. */
VURO_API float VuroCLossWindow_getHighestLoss(const VuroCLossWindow* window);

VURO_EXTERN_C_END

#endif /* VURO_LOSS_WINDOW_H */
