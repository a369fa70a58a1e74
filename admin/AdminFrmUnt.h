#pragma once

#include "data/DataDirs.h"

#include <QDialog>
#include <memory>

class BitBtn;
class DropDownList;
class QGroupBox;
class QKeyEvent;
class QLabel;
namespace Ui {
class TAdminForm;
}

// The administration window: deletes a group's reference file, or all of a group's results.
class TAdminForm : public QDialog {
    Q_OBJECT

public:
    explicit TAdminForm(const DataDirs& dirs, QWidget* parent = nullptr);
    ~TAdminForm() override;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    DropDownList* GroupCB;
    BitBtn* Del1Btn;
    QGroupBox* GroupBox2;
    QLabel* Label2;
    DropDownList* GroupCB2;
    BitBtn* Del2Btn;
    BitBtn* BitBtn1;

    // Lists the groups of the results directory and of the reference files, both texts emptied; the
    // main window calls it just before showing this window.
    void FillLists();

    void GroupCBChange(DropDownList* Sender);
    void Del1BtnClick();
    void Del2BtnClick();
    void BitBtn1Click();

protected:
    // Esc leaves the window open; the frame's close button still closes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TAdminForm> ui_;
    DataDirs dirs_;
};
