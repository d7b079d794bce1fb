/*
 * The loss window: turns the loss ratios a receiver reports into a recommended
 * protection level, the repair packets a block of k packets needs to cover the
 * worst loss among the last windowSize reports, plus one.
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
