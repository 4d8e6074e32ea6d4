// The progress line on the screen's last row: how far a long piece of work is, and Esc to
// stop it while stopping still loses nothing. Shown only once the work asks for it, so short
// work never touches the screen.
#pragma once
#include <cstdint>

// Names the work ("Rewriting Client.tbd") for the next ShowProgress calls; nothing is drawn.
// A line already shown stays up, to be redrawn under the new name: work of several steps
// (reading, sorting, printing) keeps one line until EndProgress.
void BeginProgress(const char* what);
// "Rewriting Client.tbd: 45%   Esc cancels" over the last row, which is kept to be put back;
// false once Esc has been pressed (other keys are dropped). The signature of the data layer's
// progress hooks.
bool ShowProgress(uint32_t done, uint32_t total);
// Puts the row back as it was, when a line was shown.
void EndProgress();
