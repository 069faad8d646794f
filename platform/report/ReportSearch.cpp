/*
 * Searches a report the way the previews do. A text object is a hit when it is shown and the text
 * produced by TReportRenderer::ShownText contains the search text, compared through AnsiLowerCase
 * unless case-sensitive. Walk numbers objects depth-first, parents before children, so FindFrom
 * and HitAt agree on ordinals; an object is hidden when it or any ancestor is invisible.
 */
#include "report/ReportSearch.h"

#include "report/ReportRenderer.h"
#include "vcl/SysUtils.h"

namespace {

// Walks the objects in drawing order until visit answers true; objects inside a hidden one are
// not shown and not visited. ordinal counts every object, shown or not, as ForEachObject does.
template <class Visit>
bool Walk(const std::vector<std::unique_ptr<TReportObject>>& objects, int& ordinal, bool shown, Visit& visit) {
    for (const auto& object : objects) {
        // An object counts as shown only when all its ancestors are shown too.
        const bool visible = shown && object->Visible;
        if (visit(*object, ordinal++, visible)) return true;
        if (Walk(object->Children, ordinal, visible, visit)) return true;
    }
    return false;
}

}  // namespace

TReportSearch::TReportSearch(const String& text, bool caseSensitive)
    : FText(text), FFolded(AnsiLowerCase(text)), FCaseSensitive(caseSensitive) {}

bool TReportSearch::Holds(const String& shown) const {
    if (FCaseSensitive) return shown.find(FText) != String::npos;
    return AnsiLowerCase(shown).find(FFolded) != String::npos;
}

bool TReportSearch::Matches(const TReportObject& object) const {
    if (FText.empty() || object.Kind() != rkText) return false;
    // Climbs through every ancestor, because a hidden container hides its contents.
    for (const TReportObject* o = &object; o; o = o->Parent())
        if (!o->Visible) return false;
    return Holds(TReportRenderer::ShownText(object));
}

TReportHit TReportSearch::FindFrom(const TReportDocument& document, int page, int ordinal) const {
    if (FText.empty()) return {};
    // A negative page starts the search at page 0 with no ordinal skipped, since p never equals
    // page then.
    for (int p = std::max(0, page); p < document.PageCount(); ++p) {
        // Ordinals before the start are skipped on the start page only; later pages are searched
        // from their first object.
        const int first = p == page ? ordinal : 0;
        TReportHit hit;
        auto visit = [&](TReportObject& object, int at, bool visible) {
            if (at < first || !visible || object.Kind() != rkText) return false;
            if (!Holds(TReportRenderer::ShownText(object))) return false;
            hit = TReportHit{p, at, &object};
            return true;
        };
        int counter = 0;
        if (Walk(document.Pages[static_cast<std::size_t>(p)].Objects(), counter, true, visit)) return hit;
    }
    return {};
}

TReportObject* TReportSearch::HitAt(const TReportDocument& document, int page, int ordinal) const {
    if (page < 0 || page >= document.PageCount() || ordinal < 0) return nullptr;
    TReportObject* found = nullptr;
    auto visit = [&](TReportObject& object, int at, bool) {
        if (at != ordinal) return false;
        found = &object;
        return true;
    };
    int counter = 0;
    Walk(document.Pages[static_cast<std::size_t>(page)].Objects(), counter, true, visit);
    // The object is found by ordinal whether shown or not, so Matches then checks its kind,
    // visibility and text.
    return found && Matches(*found) ? found : nullptr;
}
