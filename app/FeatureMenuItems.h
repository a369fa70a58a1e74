#pragma once

// Adds the features' items to the report window's grid menu (see report/ReportMenuItems.h), in the menu's
// order; the report window must be made after. Adding them again changes nothing.
void AddFeatureMenuItems();
