// Answers every message box of the host tests with Enter (or the key set for its text) and
// keeps its text, read from the box's message row (screen row 10) between the frame's two
// vertical bars.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "platform/host/host_control.h"
#include "platform/keyboard.h"

class MessageRecorder {
public:
    void Install() {
        texts.clear();
        HostSetKeyPollHook([this] { Poll(); });
    }
    std::vector<std::string> texts;
    // The key word that answers the box with this text, in place of Enter.
    std::map<std::string, uint16_t> answers;

private:
    void Poll() {
        if (polling) return;
        polling = true;
        bool answered = KeyAvailable();   // the Enter pushed for this box is still queued
        polling = false;
        if (answered) return;
        std::string row = HostScreenRow(9);
        size_t left = row.find('\xB3'), right = row.rfind('\xB3');
        if (left == std::string::npos || right <= left) return;
        std::string text = row.substr(left + 1, right - left - 1);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        texts.push_back(text);
        auto answer = answers.find(text);
        HostPushKey(answer != answers.end() ? answer->second : 0x1C0D);
    }
    bool polling = false;
};
