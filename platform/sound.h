// The speaker and short waits.
#pragma once
#include <cstdint>

void Beep(uint16_t hertz, uint16_t milliseconds);
// Port 61h's two speaker bits (timer 2 gate, speaker data) become these; its other bits stay.
void PutSpeakerBits(uint8_t bits);
void Delay(uint16_t milliseconds);
constexpr uint16_t BeepHertz = 700;
constexpr uint16_t BeepMilliseconds = 100;
inline void ShortBeep() { Beep(BeepHertz, BeepMilliseconds); }
