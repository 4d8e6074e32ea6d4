// A label: the caption of another view, with an accelerator letter marked by "&". The letter
// typed with Alt, or alone when the focused view does not take it, moves the focus to the view
// it names, and so does a click on the label.
#pragma once
#include "platform/kit/view.h"

class Label : public View {
public:
    // The text is not copied: it must outlive the dialog. The view must be in the same dialog.
    void Set(const char* text, int column, int row, View& link);
    void Draw() const override;
    Command HandleEvent(Event& event) override;

private:
    const char* text_ = nullptr;
    View* link_ = nullptr;
    char accelerator_ = 0;   // in capitals; 0 for none
};
