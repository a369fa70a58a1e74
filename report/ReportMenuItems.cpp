/*
 * Keeps one program-wide list of menu items, created on first use, so adding an item does not
 * depend on the order in which static objects are set up.
 */
#include "report/ReportMenuItems.h"

#include <algorithm>

namespace {

std::vector<ReportMenuItem>& Items() {
    static std::vector<ReportMenuItem> items;
    return items;
}

} // namespace

void AddReportMenuItem(ReportMenuItem item) {
    auto& items = Items();
    const auto same = std::find_if(items.begin(), items.end(), [&](const auto& it) { return it.text == item.text; });
    if (same != items.end()) {
        *same = std::move(item);
    } else {
        items.push_back(std::move(item));
    }
}

const std::vector<ReportMenuItem>& ReportMenuItems() {
    return Items();
}
