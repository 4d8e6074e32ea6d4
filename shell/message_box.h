// Every message the program gives goes through one box that waits for Ok.
#pragma once
#include "platform/pstring.h"

void ShowMessage(const String255& text);
void ShowMessage(const char* text);
