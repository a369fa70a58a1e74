/*
 * Reads calendar dates out of test names and turns a list of names into ordered, distinct
 * gradebook columns. TestDate takes day, month and year off the front of its view one by one, each
 * step leaving the remainder to the next. GradebookColumns sorts by collation first, then drops
 * repeats, then moves the dated names to the front by date; the later steps keep the collation
 * order wherever they have no order of their own.
 */
#include "report/TestDates.h"

#include "text/Cp1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <unordered_set>

namespace {

// Digits from the start of the text up to the first non-digit, at least one and at most `most`.
std::optional<int> Number(std::string_view& text, std::size_t least, std::size_t most) {
    std::size_t length = 0;
    int value = 0;
    while (length < text.size() && length < most && text[length] >= '0' && text[length] <= '9') {
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    // A longer run of digits is refused, not split: with at most 2 digits, "123" gives nothing
    // instead of 12. The text is left untouched on failure.
    if (length < least || (length < text.size() && text[length] >= '0' && text[length] <= '9')) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return value;
}

bool Dot(std::string_view& text) {
    if (text.empty() || text.front() != '.') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// The order the date list shows its items in: the list sorts by Russian collation, keeping equal ones
// in listing order.
void SortAsDateList(std::vector<std::string>& names) {
    const QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    std::vector<std::pair<QString, std::string>> shown;
    shown.reserve(names.size());
    for (auto& name : names) {
        // The name is decoded before emplace_back moves the string, as std::move by itself is only
        // a cast.
        shown.emplace_back(DecodeCp1251(name), std::move(name));
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = std::move(shown[i].second);
    }
}

} // namespace

// Leading zeros are optional for day and month: "1.9.2026" and "01.09.2026" are the same date.
// "1.9.26", "31.02.2026" and a name with anything after the year give nothing.
std::optional<QDate> TestDate(std::string_view name) {
    const auto day = Number(name, 1, 2);
    if (!day || !Dot(name)) {
        return std::nullopt;
    }
    const auto month = Number(name, 1, 2);
    if (!month || !Dot(name)) {
        return std::nullopt;
    }
    const auto year = Number(name, 4, 4);
    if (!year || !name.empty() || !QDate::isValid(*year, *month, *day)) {
        return std::nullopt;
    }
    return QDate(*year, *month, *day);
}

std::vector<std::string> GradebookColumns(const std::vector<std::string>& listedNames) {
    std::vector<std::string> names = listedNames;
    SortAsDateList(names);
    std::unordered_set<std::string> seen;
    std::vector<std::string> columns;
    for (auto& name : names) {
        // The set keeps its own copy, so the name can still be moved into the columns.
        if (seen.insert(name).second) {
            columns.push_back(std::move(name));
        }
    }
    std::vector<std::pair<QDate, std::string>> dated;
    std::vector<std::string> rest;
    for (auto& name : columns) {
        if (const auto date = TestDate(name)) {
            dated.emplace_back(*date, std::move(name));
        } else {
            rest.push_back(std::move(name));
        }
    }
    // Names are compared as text when repeats are dropped, so "1.9.2026" and "01.09.2026" remain
    // two columns, side by side in collation order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    columns.clear();
    for (auto& [date, name] : dated) {
        columns.push_back(std::move(name));
    }
    std::move(rest.begin(), rest.end(), std::back_inserter(columns));
    return columns;
}
