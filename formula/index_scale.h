// The value axis of an indicator pane: labels and dotted grid lines at the reference lines, at round steps or
// as percentages of a base; and the number helpers behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/wintypes.h"

class CVxIndex;
class EDibBitmap;

// How many decimals a value needs (1 to 5), or for a round integer how many trailing zeros it has (0 to -8).
int GetDecimalDigits(double value);
// A round label step near a seventh of the span and the decimals it needs.
void CalcScaleStep(double span, double* step, int* decimals);

// One grid line and its label, as the axis draws them.
struct ScaleMark {
    int y;
    int colourSlot;  // scheme colour of the dotted line
    char text[40];   // GBK
};

// The marks of one pane's axis in drawing order; empty when the pane has no room or the range is not usable.
std::vector<ScaleMark> LayoutIndexScale(const CVxIndex* index, const RECT& pane, double min, double max, double base,
                                        int percent, uint8_t reverse, double factor);

// Draws into the bitmap through the device context it is selected into.
void DrawIndexScale(const CVxIndex* index, EDibBitmap* bitmap, const RECT& pane, const RECT& axis, double min,
                    double max, double base, int percent, uint8_t rightAligned, uint8_t reverse, double factor);
