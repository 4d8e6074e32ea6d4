// The simulated speaker and waits: every beep and delay is recorded, and time passes on the
// simulated clock instead of the host's, so tests never wait.
#include <vector>

#include "platform/host/host_control.h"
#include "platform/host/host_internal.h"
#include "platform/sound.h"

namespace {
std::vector<HostBeep> beeps;
std::vector<uint16_t> delays;
uint8_t speakerBits = 0;
}  // namespace

void HostResetSound() {
    beeps.clear();
    delays.clear();
    speakerBits = 0;
}

uint8_t HostSpeakerBits() { return speakerBits; }
void PutSpeakerBits(uint8_t bits) { speakerBits = uint8_t(bits & 3); }

std::vector<HostBeep> HostBeeps() { return beeps; }
std::vector<uint16_t> HostDelays() { return delays; }

void Delay(uint16_t milliseconds) {
    delays.push_back(milliseconds);
    HostAdvanceClock(milliseconds);
}

// The tone lasts as long as asked, so the clock moves on by as much; it is a beep, not a Delay.
void Beep(uint16_t hertz, uint16_t milliseconds) {
    beeps.push_back(HostBeep{hertz, milliseconds});
    HostAdvanceClock(milliseconds);
}
