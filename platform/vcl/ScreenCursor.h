// The screen's cursor (the framework's Screen->Cursor): crDefault lets every control show its own
// cursor; any other value is shown over the whole application until it is set back.
#pragma once

#include "vcl/Controls.h"

TCursor vclScreenCursor();
void vclSetScreenCursor(TCursor value);
