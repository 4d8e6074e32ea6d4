// Shared by the dialog and command tests: the user's part scripted against a waiting dialog,
// with every message box answered and its text recorded.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "platform/kit/dialog.h"
#include "screen_test_support.h"

namespace keys {
constexpr uint16_t Enter = 0x1C0D, Escape = 0x011B, Tab = 0x0F09, ShiftTab = 0x0F00, Backspace = 0x0E08;
constexpr uint16_t Left = 0x4B00, Right = 0x4D00, Home = 0x4700, End = 0x4F00, Insert = 0x5200, Delete = 0x5300;
constexpr uint16_t Up = 0x4800, Down = 0x5000, PageUp = 0x4900, PageDown = 0x5100;
constexpr uint16_t AltC = 0x2E00, AltD = 0x2000, AltK = 0x2500, AltN = 0x3100, AltT = 0x1400;
}  // namespace keys

// The text of a message box on the screen, or "" when none is shown. A box's frame top lies on
// row 7 and its message on row 10, between the frame's sides. Looked at on every poll, so it
// reads single cells rather than copying the screen.
inline std::string ShownMessage() {
    auto at = [](int column, int row) { return uint8_t(HostScreenChar(column - 1, row - 1)); };
    int columns = ReadVideoState().columns, left = 0;
    for (int column = 1; column < columns && left == 0; ++column)
        if (at(column, 7) == 0xD5 && at(column, 8) == 0xB3) left = column;
    if (left == 0) return "";
    int right = left + 1;
    while (right < columns && at(right, 8) != 0xB3) ++right;
    std::string text;
    for (int column = left + 1; column < right; ++column) text += char(at(column, 10));
    size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Plays the user while the program waits for input. Each time the program polls the keyboard
// the script either answers a message box (recording its text) with Enter or the answer given
// for it, or does its next steps: a key or a mouse press and release takes the wait, an action
// of the test (a fault to inject, a copy of the screen) does not, and the next step follows at
// once.
//
// Every poll of the dialogs reads the key it finds, so one key per poll leaves the queue empty
// whenever the script is asked again.
class UserScript {
public:
    UserScript& Key(uint16_t keyWord) {
        return Step([keyWord] {
            HostPushKey(keyWord);
            return true;
        });
    }
    UserScript& Keys(std::initializer_list<uint16_t> keyWords) {
        for (uint16_t keyWord : keyWords) Key(keyWord);
        return *this;
    }
    UserScript& Type(const std::string& text) {
        for (char c : text)
            Step([c] {
                HostPushText(std::string(1, c));
                return true;
            });
        return *this;
    }
    // column and row counted from 1, as on the screen. The press and the release each take a
    // poll of the mouse, so the click takes two waits.
    UserScript& Click(int column, int row, uint16_t buttons = 1) {
        Step([=] {
            HostPushMouseEvent(buttons, column - 1, row - 1);
            HostPushMouseEvent(0, column - 1, row - 1);
            return true;
        });
        return Step([] { return true; });
    }
    UserScript& Then(std::function<void()> action) {
        return Step([action] {
            action();
            return false;
        });
    }
    UserScript& Snapshot(ScreenCopy& into) {
        return Then([&into] { into = CaptureScreen(); });
    }
    // The keys that answer the next message boxes, one each, in order (Escape answers a
    // question no); the boxes after them get Enter.
    UserScript& Answers(std::initializer_list<uint16_t> keyWords) {
        state_->answers.insert(state_->answers.end(), keyWords);
        return *this;
    }

    void Start() {
        auto state = state_;
        HostSetKeyPollHook([state] {
            std::string message = ShownMessage();
            if (!message.empty()) {
                size_t answer = state->messages.size();
                state->messages.push_back(message);
                HostPushKey(answer < state->answers.size() ? state->answers[answer] : keys::Enter);
                return;
            }
            while (state->next < state->steps.size())
                if (state->steps[state->next++]()) return;
        });
    }

    const std::vector<std::string>& Messages() const { return state_->messages; }

private:
    UserScript& Step(std::function<bool()> step) {
        state_->steps.push_back(std::move(step));
        return *this;
    }

    struct State {
        std::vector<std::function<bool()>> steps;
        size_t next = 0;
        std::vector<std::string> messages;
        std::vector<uint16_t> answers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Draws the dialog, lets the script play until the dialog gives a command, and takes the
// dialog down again.
inline Command RunScripted(Dialog& dialog, UserScript& script) {
    script.Start();
    dialog.Draw();
    Command command = dialog.Run();
    dialog.Erase();
    dialog.Dispose();
    HostSetKeyPollHook(nullptr);
    return command;
}
