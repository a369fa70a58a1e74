#pragma once

class ResultGridMenu;
class TReportForm;

// "Сводная ведомость…" (Ctrl+Shift+G) in the result grid's context menu: the gradebook of the group and
// subject the lists name, enabled whenever both texts are listed names, whatever the date list and the
// table hold.
void AddGradebookItem(ResultGridMenu& menu, TReportForm& form);
