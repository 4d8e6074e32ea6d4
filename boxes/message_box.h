// Every message the program gives goes through one box: a message waits for Ok, a question
// for its answer.
#pragma once
#include "platform/pstring.h"

// The longest message whose box fits on an 80-column screen; a longer one cannot be shown.
constexpr int LongestMessage = 71;

void ShowMessage(const String255& text);
void ShowMessage(const char* text);

// A yes/no question in the same box, with two buttons: O&K, which has the focus, so Enter
// answers yes, and Cancel. True for O&K; false for Cancel, Escape and the right mouse button.
bool AskQuestion(const String255& text);
bool AskQuestion(const char* text);
