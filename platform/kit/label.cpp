// Labels: captions that hand the focus to the view they name.
#include "platform/kit/label.h"
#include "platform/kit/caption.h"
#include "platform/kit/dialog.h"
#include "platform/kit/keys.h"

void Label::Set(const char* text, int column, int row, View& link) {
    text_ = text;
    link_ = &link;
    accelerator_ = AcceleratorOf(text);
    Place(column, row, ShownLength(text));
}

void Label::Draw() const {
    ScreenRect area = ScreenArea();
    bool linkFocused = Owner()->IsFocused(*link_);
    WriteCaption(area.left, area.top, area.right, text_,
                 Owner()->ControlAttribute(linkFocused ? DialogColour::FocusedPrompt : DialogColour::Prompt),
                 Owner()->ControlAttribute(DialogColour::PromptAccelerator));
}

Command Label::HandleEvent(Event& event) {
    bool hit = false;
    if (event.kind == EventKind::MouseDown) {
        hit = ScreenArea().Contains(event.column, event.row);
    } else if (event.kind == EventKind::Key && accelerator_ != 0) {
        hit = UpperLetter(KeyCharacter(event.keyWord)) == accelerator_ || AltLetter(event.keyWord) == accelerator_;
    }
    if (!hit) return Command::None;
    event.kind = EventKind::None;
    Owner()->Focus(*link_, true);
    return Command::None;
}
