// The mouse driver (int 33h).
#pragma once
#include <cstdint>
#include "far_pointer.h"

// 00h: true when a driver answered; buttons receives the button count.
bool MouseReset(uint16_t& buttons);
void MouseShow();                                  // 01h
void MouseHide();                                  // 02h
struct MouseStatus { uint16_t buttons; uint16_t x; uint16_t y; };  // pixel coordinates, 8 per text cell
MouseStatus MouseGetStatus();                      // 03h
void MouseSetWindow(uint16_t maxX, uint16_t maxY); // 07h and 08h, from 0
void MouseSetTextCursor(uint16_t screenMask, uint16_t cursorMask);  // 0Ah, software cursor
uint16_t MouseStateSize();                          // 15h
void MouseSaveState(FarPtr buffer);                 // 16h
void MouseRestoreState(FarPtr buffer);              // 17h
// 0Ch: installs the program's event recorder with the mask, or removes it with mask 0.
void MouseSetEventRecorder(uint16_t mask);
// The latest event the recorder saw.
struct MouseEvent { uint16_t buttons; uint16_t x; uint16_t y; };
MouseEvent LatestMouseEvent();
