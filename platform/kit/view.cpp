// A view's defaults. Where a view lies and whether it has the focus are its dialog's to say:
// they are defined with the dialog, so that the dialog includes the view and never the reverse.
#include "platform/kit/view.h"
#include "platform/kit/cursor.h"

void View::PlaceCursor() const { HideCursor(); }
