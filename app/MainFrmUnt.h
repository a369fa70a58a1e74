#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

class BitBtn;
class QFrame;
class TAdminForm;
class TReportForm;
namespace Ui {
class TMainForm;
}

// The hub: opens the report and the administration windows, one at a time, hiding itself meanwhile.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The two windows it opens; created after it, so handed in once they exist.
    void SetForms(TReportForm* reportForm, TAdminForm* adminForm);
    // What creates them, for a button pressed before they were handed in.
    void SetFormsMaker(std::function<void()> makeForms);

    QFrame* Panel1;
    BitBtn* RepBtn;
    BitBtn* BitBtn2;
    BitBtn* ExitBtn;

    void RepBtnClick();
    void BitBtn2Click();
    void ExitBtnClick();

private:
    std::unique_ptr<Ui::TMainForm> ui_;
    TReportForm* reportForm_ = nullptr;
    TAdminForm* adminForm_ = nullptr;
    std::function<void()> makeForms_;
    void EnsureForms();
};
