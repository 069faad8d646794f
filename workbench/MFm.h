// Entry point and main window.
#pragma once

int WinMain();
