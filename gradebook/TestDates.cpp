#include "gradebook/TestDates.h"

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

// The date list sorts its items by Russian collation, equal ones kept in listing order. One per thread: the
// classes compared read their groups in parallel, and a collator sets itself up on its first use.
const QCollator& DateListCollator() {
    thread_local const QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    return collator;
}

} // namespace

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
    // Each part is sorted on its own: a stable sort of a part gives the order the whole list's sort leaves
    // it in, and names that are dates need the collation only where two of them are the same day.
    const QCollator& collator = DateListCollator();
    std::unordered_set<std::string_view> seen;
    struct Shown {
        QString text; // as the list shows it
        std::string_view name;
    };
    std::vector<std::pair<QDate, Shown>> dated;
    std::vector<Shown> rest;
    for (const std::string& name : listedNames) {
        if (!seen.insert(name).second) {
            continue;
        }
        if (const auto date = TestDate(name)) {
            dated.emplace_back(*date, Shown{DecodeCp1251(name), name});
        } else {
            rest.push_back({DecodeCp1251(name), name});
        }
    }
    std::stable_sort(dated.begin(), dated.end(), [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : collator.compare(a.second.text, b.second.text) < 0;
    });
    std::stable_sort(rest.begin(), rest.end(),
                     [&](const Shown& a, const Shown& b) { return collator.compare(a.text, b.text) < 0; });
    std::vector<std::string> columns;
    columns.reserve(dated.size() + rest.size());
    for (const auto& [date, shown] : dated) {
        columns.emplace_back(shown.name);
    }
    for (const Shown& shown : rest) {
        columns.emplace_back(shown.name);
    }
    return columns;
}
