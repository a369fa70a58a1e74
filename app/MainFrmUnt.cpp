/*
 * Runs the hub window, whose buttons open two modal windows and hide the hub while one of them is
 * up. Those windows are either handed in through SetForms or made on demand by the function given
 * to SetFormsMaker. The click handlers use the pointers unchecked, so one of the two must have
 * been called before a button is pressed.
 */
#include "app/MainFrmUnt.h"

#include "admin/AdminFrmUnt.h"
#include "report/ReportFrmUnt.h"
#include "ui/BitBtn.h"
#include "ui/FormPlacement.h"
#include "ui/Handlers.h"
#include "ui_MainFrmUnt.h"

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                              Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TMainForm>()) {
    ui_->setupUi(this);
    // Borrowed pointers to widgets the window owns, valid only once setupUi has made them.
    Panel1 = ui_->Panel1;
    RepBtn = ui_->RepBtn;
    BitBtn2 = ui_->BitBtn2;
    ExitBtn = ui_->ExitBtn;

    RepBtn->SetGlyph(QStyle::SP_FileDialogContentsView);
    BitBtn2->SetGlyph(QStyle::SP_DriveHDIcon);
    ExitBtn->SetGlyph(QStyle::SP_DialogCloseButton);
    PlaceOnFirstShow(*this, QSize(341, 375));

    ConnectHandler(RepBtn, &QPushButton::clicked, this, [this] { RepBtnClick(); });
    ConnectHandler(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    ConnectHandler(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
}

// Defined here, where Ui::TMainForm is a complete type, as unique_ptr needs in order to delete it.
TMainForm::~TMainForm() = default;

void TMainForm::SetForms(TReportForm* reportForm, TAdminForm* adminForm) {
    reportForm_ = reportForm;
    adminForm_ = adminForm;
}

void TMainForm::SetFormsMaker(std::function<void()> makeForms) {
    makeForms_ = std::move(makeForms);
}

// Runs the maker when either window is missing. The maker returns nothing, so it has to call
// SetForms itself.
void TMainForm::EnsureForms() {
    if ((reportForm_ == nullptr || adminForm_ == nullptr) && makeForms_) {
        makeForms_();
    }
}

void TMainForm::RepBtnClick() {
    EnsureForms();
    hide();
    // Blocks until the report window closes; only then does the hub come back.
    reportForm_->exec();
    show();
}

void TMainForm::BitBtn2Click() {
    EnsureForms();
    // The same window serves every opening, so its lists are filled again before each one.
    adminForm_->FillLists();
    hide();
    adminForm_->exec();
    show();
}

void TMainForm::ExitBtnClick() {
    close();
}
