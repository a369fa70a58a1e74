#include "admin/AdminFrmUnt.h"

#include "admin/DeleteDir.h"
#include "admin/ReadOnly.h"
#include "data/NameList.h"
#include "ui/BitBtn.h"
#include "ui/BusyScope.h"
#include "ui/DropDownList.h"
#include "ui/FormPlacement.h"
#include "ui/Handlers.h"
#include "ui_AdminFrmUnt.h"

#include <QKeyEvent>
#include <QLabel>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the first item equal to the text off the list and empties the text.
void RemoveListedText(DropDownList& list) {
    if (const int index = ListedTextIndex(list); index >= 0) {
        list.RemoveItem(index);
    }
    list.SetText({});
}

// unlink, not remove: a directory that happens to carry the name is no reference file. A link goes as a
// link; a read-only file stays.
bool DeleteReferenceFile(const std::filesystem::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !IsReadOnly(status.st_mode) &&
           ::unlink(file.c_str()) == 0;
}

} // namespace

TAdminForm::TAdminForm(const DataDirs& dirs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TAdminForm>()), dirs_(dirs) {
    ui_->setupUi(this);
    GroupBox1 = ui_->GroupBox1;
    Label1 = ui_->Label1;
    GroupCB = ui_->GroupCB;
    Del1Btn = ui_->Del1Btn;
    GroupBox2 = ui_->GroupBox2;
    Label2 = ui_->Label2;
    GroupCB2 = ui_->GroupCB2;
    Del2Btn = ui_->Del2Btn;
    BitBtn1 = ui_->BitBtn1;

    // Labels fit their captions, whatever font stands in for the designed one.
    Label1->adjustSize();
    Label2->adjustSize();
    // A screen reader announces each list by the label above it.
    Label1->setBuddy(GroupCB);
    Label2->setBuddy(GroupCB2);
    // The lists keep the listing's order.
    GroupCB->SetSorted(false);
    GroupCB2->SetSorted(false);
    Del1Btn->SetGlyph(QStyle::SP_TrashIcon, 18);
    Del2Btn->SetGlyph(QStyle::SP_TrashIcon, 18);
    BitBtn1->SetGlyph(QStyle::SP_DialogCloseButton, 16);
    PlaceOnFirstShow(*this, QSize(544, 375), QPoint(200, 107));
    GroupCB->setFocus();

    ConnectHandler(GroupCB, &DropDownList::Changed, this, [this] { GroupCBChange(GroupCB); });
    ConnectHandler(GroupCB2, &DropDownList::Changed, this, [this] { GroupCBChange(GroupCB2); });
    ConnectHandler(Del1Btn, &QPushButton::clicked, this, [this] { Del1BtnClick(); });
    ConnectHandler(Del2Btn, &QPushButton::clicked, this, [this] { Del2BtnClick(); });
    ConnectHandler(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

TAdminForm::~TAdminForm() = default;

void TAdminForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAdminForm::FillLists() {
    GroupCB2->Empty();
    GroupCB2->SetText({});
    FillNameList(dirs_.ResultsDir(), *GroupCB2);
    GroupCB->Empty();
    GroupCB->SetText({});
    GroupCB->AddItems(ListReferenceNames(dirs_.ReferenceDir()));
}

void TAdminForm::GroupCBChange(DropDownList* Sender) {
    if (!IsListedText(*Sender)) {
        Sender->SetText({});
    }
}

void TAdminForm::Del1BtnClick() {
    const std::string group = GroupCB->Text();
    if (group.empty()) {
        return;
    }
    const auto file = dirs_.ReferenceFile(group);
    if (!file || !DeleteReferenceFile(*file)) {
        return;
    }
    RemoveListedText(*GroupCB);
}

void TAdminForm::Del2BtnClick() {
    const std::string group = GroupCB2->Text();
    if (group.empty() || group == "." || group == "..") {
        return;
    }
    const BusyScope busy;
    const auto dir = dirs_.GroupDir(group);
    if (!dir || ![&] {
            const BusyScope busy;
            return DeleteDir(*dir);
        }()) {
        return;
    }
    RemoveListedText(*GroupCB2);
}

void TAdminForm::BitBtn1Click() {
    close();
}
