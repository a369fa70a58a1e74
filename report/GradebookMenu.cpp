#include "report/GradebookMenu.h"

#include "report/GradebookWindow.h"
#include "report/ReportFrmUnt.h"
#include "report/ResultGridMenu.h"
#include "ui/DropDownList.h"

#include <QAction>
#include <QApplication>

void AddGradebookItem(ResultGridMenu& menu, TReportForm& form) {
    const auto listed = [&form] { return IsListedText(*form.GroupCB) && IsListedText(*form.SubjCB); };
    menu.AddItem(
        QStringLiteral("Сводная ведомость…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
        ResultGridMenu::Reach::Window,
        [&form, listed] {
            if (listed()) {
                ShowGradebook(&form, form.Dirs(), form.GroupCB->Text(), form.SubjCB->Text());
            }
        },
        listed);
    // The shortcut works only while the item is enabled, so the state follows the lists: it is taken afresh
    // after every pick, edit and move of the focus, once the handlers these set off are done (texts the
    // program sets tell no one).
    const auto update = [&menu] { menu.UpdateItems(); };
    for (DropDownList* list : {form.GroupCB, form.SubjCB, form.DateCB}) {
        QObject::connect(list, &DropDownList::Changed, &menu, update, Qt::QueuedConnection);
    }
    QObject::connect(qApp, &QApplication::focusChanged, &menu, update, Qt::QueuedConnection);
}
