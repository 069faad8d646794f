// Open and save dialogs of the second library.
#pragma once

#include "vcl/Dialogs.h"

class TOpenDialogEx : public TOpenDialog {
public:
    explicit TOpenDialogEx(TComponent* owner) : TOpenDialog(owner) {}
};

class TSaveDialogEx : public TSaveDialog {
public:
    explicit TSaveDialogEx(TComponent* owner) : TSaveDialog(owner) {}
};
