// ADODB: the query component, standing in for a database query over the in-memory table.
#pragma once

#include "vcl/DB.h"

// A data set whose records can be re-sorted while it is open. Opening it again shows the records in
// the query's own order: the sort lasts until it is closed.
class TCustomADODataSet : public TDataSet {
public:
    explicit TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}

    const String& Sort() const { return FSort; }
    // "field [ASC|DESC], ..." sorts by the fields in turn, ascending unless DESC; Null before every
    // value, texts ignoring case, records of equal keys in the query's order; the empty text gives
    // the query's order back. The current record stays current. Raises EDatabaseError on a closed
    // data set, for a field it does not have and for a direction other than ASC or DESC, leaving
    // the order as it was.
    void SetSort(const String& value);

protected:
    void OpenCursor() override;

private:
    struct SortKey {
        TField* Field;
        bool Descending;
    };
    std::vector<SortKey> ParseSort(const String& value) const;

    String FSort;
};

class TADOQuery : public TCustomADODataSet {
public:
    explicit TADOQuery(TComponent* owner) : TCustomADODataSet(owner) {}
};
