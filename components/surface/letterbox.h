#pragma once
// Where the video picture goes inside the surface: the letterbox arithmetic. Pure functions, so
// they can be checked against tables.

#include <QRect>
#include <QSize>

enum class TAspectRatio { rmStretch, rmLetterBox };

// The largest rectangle of the picture's aspect (arX : arY) inside a cw x ch client, centred.
// Products and quotients in 64-bit, rounded to nearest with halves away from zero; the centring
// offsets halve downwards. An aspect with a term <= 0 has no proportions: the whole client area.
QRect LetterboxRect(int cw, int ch, int arX, int arY);

// The video rectangle for a mode: letterboxed, or the whole client area for any other mode.
QRect VideoRectFor(TAspectRatio mode, QSize client, QSize pictureAspect);
