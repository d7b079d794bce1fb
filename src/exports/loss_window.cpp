#include "fec/level/loss_window.h"

#include "vuro/loss_window.h"

// In C++ VuroCLossWindow names the library class, so each export is a plain call.
// A NULL window answers 0.

VuroCLossWindow* VuroCLossWindow_new(uint32_t windowSize, uint32_t minLossyEntries)
{
    return new VuroCLossWindow(windowSize, minLossyEntries);
}
void VuroCLossWindow_destroy(VuroCLossWindow* window)
{
    delete window;
}
int VuroCLossWindow_feedbackReceived(VuroCLossWindow* window, float loss, uint32_t k)
{
    return window != nullptr && window->feedbackReceived(loss, k) ? 1 : 0;
}
uint32_t VuroCLossWindow_getRecommendedProtectionLevel(const VuroCLossWindow* window)
{
    return window != nullptr ? window->getRecommendedProtectionLevel() : 0;
}
float VuroCLossWindow_getHighestLoss(const VuroCLossWindow* window)
{
    return window != nullptr ? window->getHighestLoss() : 0.0f;
}
