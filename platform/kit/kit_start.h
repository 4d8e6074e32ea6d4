// Setting the kit up: once when the program starts, and the video part again at every pop-up,
// since the interrupted program may have changed the mode.
#pragma once

// Video state, mouse driver, text attribute 07h, blank fill, no key half read.
void KitStartUp();
// Re-reads mode, columns and rows; the text window becomes the whole screen.
void KitDetectVideo();
