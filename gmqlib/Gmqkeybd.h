// Keyboard helpers.
#pragma once

// Whether a Ctrl key is down now.
bool gmqCtrlDown();
