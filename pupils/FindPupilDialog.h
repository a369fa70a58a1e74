#pragma once

#include "data/DataDirs.h"
#include "pupils/ArchiveState.h"
#include "pupils/NameMatch.h"
#include "pupils/PupilSummary.h"

#include <QDialog>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

class Archive;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Найти ученика": as the teacher types the first letters of a surname ("фамилия имя" too), the matching people
// of the whole archive appear at once, each with the groups they appear in and their number of tests. The list is
// filtered from the archive as last read while the files are checked again in a thread of the dialog's own; the
// answer that follows replaces it. Enter or a double click opens the person's card.
class FindPupilDialog : public QDialog {
    Q_OBJECT

public:
    // openCard opens a person's card; by default ShowPupilCard over the dialog, from the archive as last checked.
    FindPupilDialog(const DataDirs& dirs, QWidget* parent = nullptr,
                    std::function<void(const PupilName&)> openCard = {});
    ~FindPupilDialog() override;

    QLineEdit* Text() const { return text_; }
    QTableWidget* Found() const { return found_; }
    QLabel* Status() const { return status_; }
    // Whether the files are being checked now.
    bool Checking() const { return checking_; }
    // The person of a row of Found().
    const PupilSummary& PersonAt(int row) const { return shown_.at(static_cast<std::size_t>(row)); }

    void OpenCard(int row);

signals:
    // A check of the files is done and the list shows its answer.
    void Checked();

private:
    void Check();
    void TakeAnswer(std::vector<PupilSummary> people, std::shared_ptr<const ArchiveState> checked, QString failure);
    void Filter();

    DataDirs dirs_;
    std::function<void(const PupilName&)> openCard_;
    QLineEdit* text_;
    QTableWidget* found_;
    QLabel* status_;
    QThread checker_;
    QObject* checkerContext_;          // lives in the checking thread
    std::unique_ptr<Archive> archive_; // used in the checking thread only
    bool checking_ = false;
    bool checkAgain_ = false;
    bool answered_ = false;
    std::vector<PupilSummary> people_;
    std::shared_ptr<const ArchiveState> checked_; // what people_ was found in
    std::vector<FoldedName> folded_;
    std::vector<PupilSummary> shown_;
};

// Opens the dialog over the parent until it is closed.
void ShowFindPupil(QWidget* parent, const DataDirs& dirs);
