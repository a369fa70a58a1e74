#include "report/ReportMenu.h"

#include "print/PrinterTextDevice.h"
#include "report/PrintPreviewDialog.h"
#include "report/ReportFrmUnt.h"
#include "report/ReportLines.h"
#include "report/ReportMenuItems.h"
#include "report/ResultExport.h"
#include "report/ResultGridMenu.h"
#include "report/SaveResultsDialog.h"
#include "ui/BusyScope.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QApplication>

namespace {

// What the lists hold now: the title "Печать" gives its report.
TestNames ListedTest(const TReportForm& form) {
    return {form.GroupCB->Text(), form.SubjCB->Text(), form.DateCB->Text()};
}

void ShowPreview(TReportForm& form) {
    std::unique_ptr<LaidOutLines> pages;
    {
        const BusyScope busy;
        const TestNames title = ListedTest(form);
        // The spooler is asked for the page: the windows repaint while it answers, or until it is given up on.
        const QPageLayout page = ReportPageLayout(QPageLayout::Portrait, &BusyScope::KeepPainting);
        pages = std::make_unique<LaidOutLines>(ReportLines(form.Grid(), title.group, title.subject, title.date), page);
    }
    // Prints as the window's own button, which reads the lists and the grid as they are then.
    PrintPreviewDialog dialog(
        std::move(pages), [&form] { form.PrnBtn_Click(); }, &form);
    dialog.exec();
}

} // namespace

ResultGridMenu* AddReportMenu(TReportForm& form) {
    auto* menu = new ResultGridMenu(*form.sg1, form);
    using Reach = ResultGridMenu::Reach;
    menu->AddItem(QStringLiteral("Копировать"), QKeySequence::Copy, Reach::Grid, [&form] { form.sg1->CopyCells(); });
    menu->AddItem(QStringLiteral("Сохранить как…"), QKeySequence(Qt::CTRL | Qt::Key_S), Reach::Window,
                  [&form] { SaveResultsAs(&form, form.Grid(), form.LoadedTest(), ListedTest(form)); });
    menu->AddItem(QStringLiteral("Предварительный просмотр…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                  Reach::Window, [&form] { ShowPreview(form); });
    for (const ReportMenuItem& item : ReportMenuItems()) {
        std::function<bool()> enabledWhen;
        if (item.enabledWhen) {
            enabledWhen = [&form, rule = item.enabledWhen] { return rule(form); };
        }
        menu->AddItem(
            item.text, item.shortcut, Reach::Window, [&form, run = item.run] { run(form); }, std::move(enabledWhen));
    }
    // The shortcuts work only while their items are enabled, so the states follow the lists too: they are
    // taken afresh after every pick, edit and move of the focus, once the handlers these set off are done
    // (texts the program sets tell no one).
    const auto update = [menu] { menu->UpdateItems(); };
    for (DropDownList* list : {form.GroupCB, form.SubjCB, form.DateCB}) {
        QObject::connect(list, &DropDownList::Changed, menu, update, Qt::QueuedConnection);
    }
    QObject::connect(qApp, &QApplication::focusChanged, menu, update, Qt::QueuedConnection);
    return menu;
}
