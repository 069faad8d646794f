// Messages to the user: caption, text and a kind that chooses the picture and the tone.
#pragma once

#include "vcl/System.h"

void gmqSayMsg(const String& caption, const String& text, int kind, int top, int left);
void gmqSayWarning(const String& text);
void gmqSayInfo(const String& caption, const String& text);
