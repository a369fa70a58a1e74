/*
 * Keeps one program-wide list of person items, created on first use and kept in order of adding;
 * an added item whose text equals an earlier one's takes that place, so texts stay unique.
 */
#include "gradebook/GradebookMenuItems.h"

#include <algorithm>

namespace {

std::vector<GradebookPersonItem>& Items() {
    static std::vector<GradebookPersonItem> items;
    return items;
}

} // namespace

void AddGradebookPersonItem(GradebookPersonItem item) {
    auto& items = Items();
    const auto same = std::find_if(items.begin(), items.end(),
                                   [&](const GradebookPersonItem& each) { return each.text == item.text; });
    if (same != items.end()) {
        *same = std::move(item);
    } else {
        items.push_back(std::move(item));
    }
}

const std::vector<GradebookPersonItem>& GradebookPersonItems() {
    return Items();
}
