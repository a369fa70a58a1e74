/*
 * Runs a cascade of three lists, group, subject and date, whose last pick loads a test's results
 * into grid_. Entering the subject or date list checks the picks above it and fills it from the
 * matching directory. Changing the group or subject empties the lists below and resets the grid,
 * so old rows do not stay under a new choice. The table, printing and the menu all work on the
 * same grid_.
 */
#include "report/ReportFrmUnt.h"

#include "data/NameList.h"
#include "report/PrintReport.h"
#include "report/ReportMenu.h"
#include "report/ResultTable.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"
#include "ui/FormPlacement.h"
#include "ui/Handlers.h"
#include "ui/TextGrid.h"
#include "ui_ReportFrmUnt.h"

#include <QLabel>
#include <QShowEvent>

TReportForm::TReportForm(const DataDirs& dirs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TReportForm>()), dirs_(dirs), grid_(kResultColumns) {
    // setupUi creates the widgets, so the public pointers below are valid only after it; they are
    // further names for those widgets and own nothing.
    ui_->setupUi(this);
    Label1 = ui_->Label1;
    sg1_ = ui_->sg1_;
    Label2 = ui_->Label2;
    GroupCB = ui_->GroupCB;
    sg1 = ui_->sg1;
    DateCB = ui_->DateCB;
    SubjCB = ui_->SubjCB;
    PrnBtn = ui_->PrnBtn;
    BitBtn1 = ui_->BitBtn1;

    // Labels fit their captions, whatever font stands in for the designed one.
    for (QLabel* label : {Label1, sg1_, Label2}) {
        label->adjustSize();
    }
    for (DropDownList* list : {GroupCB, SubjCB, DateCB}) {
        list->SetSorted(true);
    }
    // What a screen reader announces: each list by the label above it, the grid by what it holds.
    Label1->setBuddy(GroupCB);
    // Despite the likeness, sg1_ is the label of the subject list and sg1 is the result grid.
    sg1_->setBuddy(SubjCB);
    Label2->setBuddy(DateCB);
    sg1->setAccessibleName(QStringLiteral("Результаты"));
    sg1->SetGridModel(&grid_);
    PrnBtn->SetGlyph(QStyle::SP_FileDialogDetailedView);
    BitBtn1->SetGlyph(QStyle::SP_DialogCloseButton);
    PlaceOnFirstShow(*this, QSize(791, 511));
    GroupCB->setFocus();

    ConnectHandler(GroupCB, &DropDownList::Changed, this, [this] { GroupCBChange(); });
    ConnectHandler(GroupCB, &DropDownList::Left, this, [this] { GroupCBExit(); });
    ConnectHandler(SubjCB, &DropDownList::Entered, this, [this] { SubjCBEnter(); });
    ConnectHandler(SubjCB, &DropDownList::Changed, this, [this] { SubjCBChange(); });
    ConnectHandler(DateCB, &DropDownList::Entered, this, [this] { DateCBEnter(); });
    ConnectHandler(DateCB, &DropDownList::Changed, this, [this] { DateCBChange(); });
    ConnectHandler(PrnBtn, &QPushButton::clicked, this, [this] { PrnBtn_Click(); });
    ConnectHandler(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Comes last because the menu is built on sg1 and connects to the three lists, whose pointers
    // must be set by then.
    gridMenu_ = AddReportMenu(*this);
}

TReportForm::~TReportForm() = default;

void TReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window coming back from being minimised is no new showing.
    if (!event->spontaneous()) {
        RunFormHandler([this] { FormShow(); });
    }
}

void TReportForm::reject() {
    BitBtn1->click();
}

// Starts each showing afresh. Only the group list is filled here; the other two wait until they
// are entered. loaded_ keeps its last value.
void TReportForm::FormShow() {
    ResetGrid(grid_);
    GroupCB->SetText({});
    SubjCB->SetText({});
    DateCB->SetText({});
    PrepareTable(grid_);
    GroupCB->Empty();
    SubjCB->Empty();
    DateCB->Empty();
    FillNameList(dirs_.ResultsDir(), *GroupCB);
}

void TReportForm::GroupCBChange() {
    SubjCB->Empty();
    DateCB->Empty();
    ResetGrid(grid_);
}

// Runs on leaving the list even if the group is unchanged. Unlike GroupCBChange it leaves the grid
// alone, so the rows stay while the lower lists are emptied.
void TReportForm::GroupCBExit() {
    SubjCB->Empty();
    DateCB->Empty();
}

// A group that is not listed is cleared before its text can be used for a directory. Otherwise the
// list is refilled and the grid reset on every entry, even without a new pick.
void TReportForm::SubjCBEnter() {
    if (!IsListedText(*GroupCB)) {
        GroupCB->SetText({});
        return;
    }
    SubjCB->Empty();
    DateCB->Empty();
    ResetGrid(grid_);
    FillNameList(dirs_.GroupDir(GroupCB->Text()), *SubjCB);
}

void TReportForm::SubjCBChange() {
    DateCB->Empty();
    ResetGrid(grid_);
}

// Checks from the top down: an unlisted group clears both texts, an unlisted subject only its own.
// The grid keeps its rows until a date is picked.
void TReportForm::DateCBEnter() {
    if (!IsListedText(*GroupCB)) {
        GroupCB->SetText({});
        SubjCB->SetText({});
        return;
    }
    if (!IsListedText(*SubjCB)) {
        SubjCB->SetText({});
        return;
    }
    DateCB->Empty();
    FillNameList(dirs_.SubjectDir(GroupCB->Text(), SubjCB->Text()), *DateCB);
}

void TReportForm::DateCBChange() {
    if (!IsListedText(*DateCB)) {
        DateCB->SetText({});
        return;
    }
    // Set before the load, so it names the chosen test even if loading does not finish. An
    // unlisted date returns earlier and leaves both it and the grid as they were.
    loaded_ = {GroupCB->Text(), SubjCB->Text(), DateCB->Text()};
    LoadResults(grid_, dirs_, GroupCB->Text(), SubjCB->Text(), DateCB->Text());
}

void TReportForm::PrnBtn_Click() {
    // Takes the lists' texts as they are now, not loaded_, as the menu's preview does.
    PrintReport(grid_, GroupCB->Text(), SubjCB->Text(), DateCB->Text());
}

void TReportForm::BitBtn1Click() {
    // Must not call reject, which clicks this same button.
    done(QDialog::Rejected);
}
