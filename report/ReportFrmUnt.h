#pragma once

#include "data/DataDirs.h"
#include "report/ResultExport.h"
#include "ui/TextGridModel.h"

#include <QDialog>
#include <memory>

class BitBtn;
class DropDownList;
class QLabel;
class ResultGridMenu;
class TextGrid;
namespace Ui {
class TReportForm;
}

// The report window: group, subject and date chosen in a cascade, and that test's results.
class TReportForm : public QDialog {
    Q_OBJECT

public:
    explicit TReportForm(const DataDirs& dirs, QWidget* parent = nullptr);
    ~TReportForm() override;

    QLabel* Label1;
    QLabel* sg1_;
    QLabel* Label2;
    DropDownList* GroupCB;
    TextGrid* sg1;
    DropDownList* DateCB;
    DropDownList* SubjCB;
    BitBtn* PrnBtn;
    BitBtn* BitBtn1;

    TextGridModel& Grid() { return grid_; }
    // The test whose date was last chosen, whatever the lists hold since.
    const TestNames& LoadedTest() const { return loaded_; }
    ResultGridMenu& GridMenu() { return *gridMenu_; }
    const DataDirs& Dirs() const { return dirs_; }

    void FormShow();
    void GroupCBChange();
    void GroupCBExit();
    void SubjCBEnter();
    void SubjCBChange();
    void DateCBEnter();
    void DateCBChange();
    void PrnBtn_Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the frame's close button both press "Закрыть".
    void reject() override;

private:
    std::unique_ptr<Ui::TReportForm> ui_;
    DataDirs dirs_;
    TextGridModel grid_;
    TestNames loaded_;
    ResultGridMenu* gridMenu_;
};
