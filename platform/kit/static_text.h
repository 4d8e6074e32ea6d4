// A line of text in a dialog, in the window's text colour.
#pragma once
#include "platform/kit/view.h"

class StaticText : public View {
public:
    // The text is not copied: it must outlive the dialog.
    void Set(const char* text, int length, int column, int row);
    void Draw() const override;

private:
    const char* text_ = nullptr;
};
