// Finding a text in the shown pages of a report, as the previews search: text objects in the order
// they are drawn, page after page, one hit per object.
#pragma once

#include "report/ReportModel.h"

// A text object that holds the text: its page (from 0) and its place among the objects of the page
// in drawing order (parents before their children), from 0.
struct TReportHit {
    int Page = -1;
    int Ordinal = -1;
    TReportObject* Object = nullptr;
    explicit operator bool() const { return Object != nullptr; }
};

class TReportSearch {
public:
    // An empty text finds nothing.
    TReportSearch(const String& text, bool caseSensitive);

    const String& Text() const { return FText; }
    bool CaseSensitive() const { return FCaseSensitive; }

    // The first hit at or after the object at ordinal of the page, through the last page.
    TReportHit FindFrom(const TReportDocument& document, int page, int ordinal) const;
    // The object at the ordinal of the page when it is a hit; null otherwise.
    TReportObject* HitAt(const TReportDocument& document, int page, int ordinal) const;

private:
    // Whether the object is a text object that is shown and whose shown text holds the text.
    bool Matches(const TReportObject& object) const;
    bool Holds(const String& shown) const;

    String FText;
    String FFolded;  // the text in lower case, for searches without regard to case
    bool FCaseSensitive;
};
