// Push buttons: the label centred in the button, its accelerator letter in its own colour.
#include "platform/kit/push_button.h"
#include "platform/kit/caption.h"
#include "platform/kit/dialog.h"
#include "platform/kit/keys.h"

void PushButton::Set(const char* label, int column, int row, int width, Command command, bool isDefault) {
    label_ = label;
    command_ = command;
    isDefault_ = isDefault;
    accelerator_ = AcceleratorOf(label);
    Place(column, row, width);
}

void PushButton::Draw() const {
    int shownLength = ShownLength(label_);
    int colourIndex = Focused() ? DialogColour::FocusedButton : isDefault_ ? DialogColour::DefaultButton : DialogColour::Button;
    uint8_t body = Owner()->ControlAttribute(colourIndex);
    ScreenRect area = ScreenArea();
    FillArea(area, BlankCharacter, body);
    int column = area.left + (shownLength < Width() ? (Width() - shownLength) / 2 : 0);
    WriteCaption(column, area.top, area.right, label_, body, Owner()->ControlAttribute(DialogColour::ButtonAccelerator));
}

Command PushButton::HandleEvent(Event& event) {
    bool hit = false;
    if (event.kind == EventKind::MouseDown) {
        hit = ScreenArea().Contains(event.column, event.row);
    } else if (event.kind == EventKind::Key) {
        char c = KeyCharacter(event.keyWord);
        hit = (Focused() && (c == EnterCharacter || c == ' ')) ||
              (accelerator_ != 0 && (UpperLetter(c) == accelerator_ || AltLetter(event.keyWord) == accelerator_));
    }
    if (!hit) return Command::None;
    event.kind = EventKind::None;
    return command_;
}
