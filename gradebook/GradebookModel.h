#pragma once

#include "gradebook/Gradebook.h"

#include <QAbstractTableModel>
#include <QColor>
#include <array>
#include <optional>

// The gradebook as a table: surname, first name and patronymic, one column per test, then each person's
// number of tests and mean mark; below the people, each test's number of people and mean mark.
class GradebookModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kNameColumns = 3;
    static constexpr int kTotalColumns = 2;
    static constexpr int kTotalRows = 2;
    // A number where the cell holds one (a single mark, a count, a mean); nothing in it for text.
    static constexpr int NumberRole = Qt::UserRole + 1;

    explicit GradebookModel(Gradebook book, QObject* parent = nullptr);

    const Gradebook& Book() const { return book_; }
    // The test shown in a column, or nothing for the name and total columns.
    std::optional<int> TestAt(int column) const;
    // The person shown in a row, or nothing for the total rows.
    std::optional<int> PersonAt(int row) const;

    // The tint of a mark, or nothing for marks outside the scale; several marks are tinted by their mean.
    static std::optional<QColor> MarkTint(double mark);
    // The scale's steps, for the legend: the colour and what it stands for.
    struct LegendStep {
        QColor colour;
        QString label;
    };
    static std::vector<LegendStep> Legend();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant PersonData(int person, int column, int role) const;
    QVariant TotalsData(int totalRow, int column, int role) const;
    QVariant MarksData(int person, int test, int role) const;
    QString ResultText(const GradebookResult& result) const;
    QString MeanText(std::optional<double> mean) const;

    Gradebook book_;
    QString timeFormat_;
    std::array<QString, 256> markTexts_;
};
