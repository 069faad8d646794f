// Components of the 4.x generator that make object kinds, data connections, encryption and
// compression available to its reports, designers and previews by being placed on a form. They
// have no settings of their own.
#pragma once

#include "vcl/Classes.h"

class TfrxAddInComponent : public TComponent {
public:
    explicit TfrxAddInComponent(TComponent* owner) : TComponent(owner) {}
};

#define FRX_ADD_IN(Name)                                   \
    class Name : public TfrxAddInComponent {               \
    public:                                                \
        using TfrxAddInComponent::TfrxAddInComponent;      \
    };

// Object kinds.
FRX_ADD_IN(TfrxBarCodeObject)
FRX_ADD_IN(TfrxOLEObject)
FRX_ADD_IN(TfrxRichObject)
FRX_ADD_IN(TfrxCrossObject)
FRX_ADD_IN(TfrxCheckBoxObject)
FRX_ADD_IN(TfrxGradientObject)
FRX_ADD_IN(TfrxDialogControls)
// Encryption and the compressor of report files.
FRX_ADD_IN(TfrxCrypt)
FRX_ADD_IN(TfrxGZipCompressor)
// Data connections.
FRX_ADD_IN(TfrxDBDataset)
FRX_ADD_IN(TfrxBDEComponents)
FRX_ADD_IN(TfrxADOComponents)
FRX_ADD_IN(TfrxIBXComponents)

#undef FRX_ADD_IN
