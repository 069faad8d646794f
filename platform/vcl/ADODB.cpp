/*
 * Re-sorts an open data set in memory. ParseSort turns the sort text into pairs of field and
 * direction. SetSort works out each field's SortValue for every record position once, sorts the
 * positions with the record order as the last tie-break, and then rewrites the order and returns
 * to the record that was current. OpenCursor clears the sort text, so a data set opened again
 * starts in the query's order.
 */
#include "vcl/ADODB.h"

#include <algorithm>
#include <numeric>

namespace {

// A value as it sorts: Null first, then numbers, then texts by their dictionary keys.
struct SortValue {
    // Kind ranks the sort: 0 for Null or empty, 1 for numbers, 2 for texts. Values of different
    // kinds are ordered by kind alone.
    int Kind = 0;
    double Number = 0;
    std::u32string Text;

    explicit SortValue(const Variant& value) {
        switch (value.VarType()) {
        case varEmpty:
        case varNull: break;
        case varString:
            Kind = 2;
            // Texts compare by their dictionary keys, computed once for each value, not by the raw
            // strings.
            Text = AnsiSortKey(value.AsString());
            break;
        default:
            Kind = 1;
            Number = value.AsDouble();
            break;
        }
    }

    int Compare(const SortValue& other) const {
        if (Kind != other.Kind) return Kind < other.Kind ? -1 : 1;
        if (Kind == 1) return Number < other.Number ? -1 : Number > other.Number ? 1 : 0;
        return Text.compare(other.Text);
    }
};

}  // namespace

std::vector<TCustomADODataSet::SortKey> TCustomADODataSet::ParseSort(const String& value) const {
    std::vector<SortKey> keys;
    if (Trim(value).empty()) return keys;
    // Testing start <= size lets a trailing comma produce an empty last part; for example, "Name,"
    // then raises the no-field error.
    for (std::size_t start = 0; start <= value.size();) {
        std::size_t end = value.find(',', start);
        if (end == String::npos) end = value.size();
        String part = Trim(value.substr(start, end - start));
        start = end + 1;
        bool descending = false;
        // Only the last word is checked. "Last Name" keeps its whole name because "Name" is
        // neither ASC nor DESC.
        const std::size_t blank = part.find_last_of(' ');
        if (blank != String::npos) {
            const String direction = part.substr(blank + 1);
            if (SameText(direction, "DESC") || SameText(direction, "ASC")) {
                descending = SameText(direction, "DESC");
                part = Trim(part.substr(0, blank));
            }
        }
        // Square brackets around a name are removed, so "[Last Name] DESC" names the field Last
        // Name.
        if (part.size() >= 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
        if (part.empty()) DatabaseError("Sort order '" + value + "' names no field", const_cast<TCustomADODataSet*>(this));
        keys.push_back({FieldByName(part), descending});
    }
    return keys;
}

void TCustomADODataSet::SetSort(const String& value) {
    CheckActive();
    CheckBrowseMode();
    // Parsing happens before anything changes, so bad sort text raises with the order untouched.
    const std::vector<SortKey> keys = ParseSort(value);
    const TBookmark current = Bookmark();
    std::vector<std::int64_t>& order = Order();
    const int count = static_cast<int>(order.size());
    // Each field's sort values, by position in the present order; positions then sort by them.
    std::vector<std::vector<SortValue>> columns;
    for (const SortKey& key : keys) {
        std::vector<SortValue> column;
        column.reserve(static_cast<std::size_t>(count));
        // Every value is read once here, not on every comparison inside the sort.
        for (int position = 0; position < count; ++position) column.emplace_back(ValueAt(key.Field, position));
        columns.push_back(std::move(column));
    }
    std::vector<int> positions(static_cast<std::size_t>(count));
    std::iota(positions.begin(), positions.end(), 0);
    std::sort(positions.begin(), positions.end(), [&](int a, int b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int c = columns[k][static_cast<std::size_t>(a)].Compare(columns[k][static_cast<std::size_t>(b)]);
            if (c != 0) return keys[k].Descending ? c > 0 : c < 0;
        }
        // Equal keys fall back to comparing the stored order entries. With no keys, as for the
        // empty text, every comparison ends here and gives the query's order back.
        return order[static_cast<std::size_t>(a)] < order[static_cast<std::size_t>(b)];
    });
    std::vector<std::int64_t> sorted;
    sorted.reserve(order.size());
    for (int position : positions) sorted.push_back(order[static_cast<std::size_t>(position)]);
    order = std::move(sorted);
    FSort = value;
    // Moves back to the record that was current before, now at its new position.
    ResyncTo(current);
}

void TCustomADODataSet::OpenCursor() {
    // Clears the sort before the cursor opens, so a reopened data set reports no sort.
    FSort.clear();
    TDataSet::OpenCursor();
}
