// Components of the 2.x generator that make object kinds and a data connection available to its
// designer and previews by being placed on a form.
#pragma once

#include "vcl/Classes.h"

class TfrAddInComponent : public TComponent {
public:
    explicit TfrAddInComponent(TComponent* owner) : TComponent(owner) {}
};

#define FR_ADD_IN(Name)                                  \
    class Name : public TfrAddInComponent {              \
    public:                                              \
        using TfrAddInComponent::TfrAddInComponent;      \
    };

FR_ADD_IN(TfrDialogControls)
FR_ADD_IN(TfrRichObject)
FR_ADD_IN(TfrShapeObject)
FR_ADD_IN(TfrBarCodeObject)
FR_ADD_IN(TfrRoundRectObject)
FR_ADD_IN(TfrCrossObject)
FR_ADD_IN(TfrOLEObject)
FR_ADD_IN(TfrCheckBoxObject)
FR_ADD_IN(TfrADOComponents)

#undef FR_ADD_IN
