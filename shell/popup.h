// The pop-up procedure: what the hot key runs on top of whatever program is active.
#pragma once

// Takes over the screen, runs the command menu until Q, and puts everything back.
void ChronexPopup();
