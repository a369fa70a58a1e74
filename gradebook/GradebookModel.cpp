/*
 * Serves a gradebook to Qt's views as a read-only table. The model takes the book at construction
 * and does not change it afterwards, so it has no change signals to send. A data request is split
 * by row: a person's row goes to PersonData, which passes test columns on to MarksData, and the
 * rows below go to TotalsData. Columns run names, tests, totals; their positions are computed from
 * the book in several methods, so a change of layout has to be made in the counts, the cells and
 * the headers together.
 */
#include "gradebook/GradebookModel.h"

#include "report/ResultCells.h"
#include "text/Cp1251.h"

#include <QBrush>
#include <QFont>
#include <QLocale>
#include <cmath>

namespace {

// Differs from an empty cell, which means the file was opened but holds no record of this person.
const QString kNotRead = QStringLiteral("—");

// A range of whole marks, both ends included. MarkTint and Legend read the same steps, so the
// legend cannot drift from the cells.
struct Step {
    int least;
    int most;
    QRgb colour;
    const char16_t* label;
};

// Light tints under black text, from failing to best; the mark itself is always written in the cell.
constexpr std::array<Step, 4> kSteps = {{
    {5, 5, qRgb(0xb6, 0xe3, 0x9f), u"5"},
    {4, 4, qRgb(0xdc, 0xf0, 0xc2), u"4"},
    {3, 3, qRgb(0xff, 0xef, 0xa6), u"3"},
    {1, 2, qRgb(0xf6, 0xb8, 0xb0), u"1–2"},
}};

} // namespace

GradebookModel::GradebookModel(Gradebook book, QObject* parent)
    : QAbstractTableModel(parent), book_(std::move(book)), timeFormat_(LongTimeFormat()) {
    // One text for each value of the 8-bit mark, so cells can index the array with any mark read
    // from a file without a range check.
    for (std::size_t mark = 0; mark < markTexts_.size(); ++mark) {
        markTexts_[mark] = QString::number(mark);
    }
}

// With four tests, columns 3 to 6 give tests 0 to 3, while column 2 gives -1 and column 7 gives 4,
// both outside the range.
std::optional<int> GradebookModel::TestAt(int column) const {
    const int test = column - kNameColumns;
    if (test < 0 || test >= book_.TestCount()) {
        return std::nullopt;
    }
    return test;
}

std::optional<int> GradebookModel::PersonAt(int row) const {
    if (row < 0 || row >= book_.PersonCount()) {
        return std::nullopt;
    }
    return row;
}

std::optional<QColor> GradebookModel::MarkTint(double mark) {
    // The steps meet only at whole numbers, so a mean has to be rounded first or 3.5 would match
    // none. Halves go up: 3.5 becomes 4 and 2.5 becomes 3, while 0.4 becomes 0 and has no tint.
    const double rounded = std::floor(mark + 0.5);
    for (const Step& step : kSteps) {
        if (rounded >= step.least && rounded <= step.most) {
            return QColor(step.colour);
        }
    }
    return std::nullopt;
}

std::vector<GradebookModel::LegendStep> GradebookModel::Legend() {
    std::vector<LegendStep> steps;
    for (const Step& step : kSteps) {
        steps.push_back({QColor(step.colour), QString::fromUtf16(step.label)});
    }
    return steps;
}

int GradebookModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children: a valid parent must report zero rows, as Qt expects of a table
    // model.
    return parent.isValid() ? 0 : book_.PersonCount() + kTotalRows;
}

int GradebookModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kNameColumns + book_.TestCount() + kTotalColumns;
}

Qt::ItemFlags GradebookModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The decimal separator follows the system's locale, always with two digits after it; no mean
// gives an empty text, not a zero.
QString GradebookModel::MeanText(std::optional<double> mean) const {
    return mean ? QLocale::system().toString(*mean, 'f', 2) : QString();
}

QString GradebookModel::ResultText(const GradebookResult& result) const {
    const QString time = DecodeCp1251(TimeOfDayText(result.testTime, timeFormat_));
    QString text = QStringLiteral("верных %1 из %2").arg(result.correct).arg(result.questions);
    // The time is left out, with its comma, when formatting gives an empty text.
    if (!time.isEmpty()) {
        text += QStringLiteral(", время ") + time;
    }
    return text;
}

QVariant GradebookModel::MarksData(int person, int test, int role) const {
    const GradebookTest& column = book_.Tests()[static_cast<std::size_t>(test)];
    // Decided before the results are looked at: an unopened file has no records, so its cells
    // would otherwise look like those of people who did not take the test.
    if (column.read == GradebookTest::Read::NotOpened) {
        switch (role) {
        case Qt::DisplayRole:
            return kNotRead;
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return QStringLiteral("файл теста не открылся");
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }
    const auto results = book_.Results(person, test);
    switch (role) {
    case Qt::DisplayRole: {
        if (results.size() == 1) {
            return markTexts_[results.front().mark];
        }
        // Marks are joined in file order, so 3 and then 5 read "3/5"; with no results the text
        // stays empty.
        QString marks;
        for (const GradebookResult& result : results) {
            if (!marks.isEmpty()) {
                marks += u'/';
            }
            marks += markTexts_[result.mark];
        }
        return marks;
    }
    case NumberRole:
        // Several marks have no single number, and neither has an empty cell, so both give an
        // invalid value instead of a mean or a zero.
        return results.size() == 1 ? QVariant(int{results.front().mark}) : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        if (results.empty()) {
            return role == Qt::AccessibleTextRole ? QStringLiteral("нет результата") : QVariant();
        }
        QStringList lines;
        for (const GradebookResult& result : results) {
            // A tooltip for one result leaves the mark out, since the cell under it already shows
            // it. The accessible text always includes the mark, and with several results both do,
            // to tell the lines apart.
            lines << (role == Qt::AccessibleTextRole || results.size() > 1
                          ? QStringLiteral("оценка %1: %2").arg(result.mark).arg(ResultText(result))
                          : ResultText(result));
        }
        return lines.join(role == Qt::ToolTipRole ? QStringLiteral("\n") : QStringLiteral("; "));
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (results.empty()) {
            return {};
        }
        // The tint comes from the mean of the cell's marks: 3 and 5 give 4 and take the colour of
        // a 4.
        double sum = 0;
        for (const GradebookResult& result : results) {
            sum += result.mark;
        }
        const auto tint = MarkTint(sum / static_cast<double>(results.size()));
        if (!tint) {
            return {};
        }
        // Black text comes together with the tint, because a dark theme's light text would be hard
        // to read on these pale colours. Without a tint both roles are left to the view.
        return role == Qt::BackgroundRole ? QBrush(*tint) : QBrush(Qt::black);
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant GradebookModel::PersonData(int person, int column, int role) const {
    const GradebookPerson& who = book_.People()[static_cast<std::size_t>(person)];
    if (const auto test = TestAt(column)) {
        return MarksData(person, *test, role);
    }
    // Test columns are already dealt with, so a negative value means a name column, 0 the number
    // of tests and 1 the mean. With four tests, column 7 gives 0 and column 8 gives 1.
    const int total = column - kNameColumns - book_.TestCount();
    if (total < 0) {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
            return {};
        }
        const std::string* names[] = {&who.surname, &who.firstName, &who.patronymic};
        return DecodeCp1251(*names[column]);
    }
    // Weighted by records, not by tests: 3 and 5 in one test and 5 in another give 13 / 3, shown
    // with two digits, rather than the mean of 4 and 5.
    const std::optional<double> mean = MeanMark(who.markSum, who.records);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return total == 0 ? QString::number(who.testsTaken) : MeanText(mean);
    case NumberRole:
        return total == 0 ? QVariant(who.testsTaken) : mean ? QVariant(*mean) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GradebookModel::TotalsData(int totalRow, int column, int role) const {
    // Answered before the column is examined, so the blank cells of the total rows are bold too.
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (column < kNameColumns) {
        if (column != 0 || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
            return {};
        }
        return totalRow == 0 ? QStringLiteral("Человек") : QStringLiteral("Средний балл");
    }
    // These stay empty where a total has no meaning, such as the count above the overall mean, and
    // the empty value then shows as a blank cell.
    std::optional<int> count;
    std::optional<double> mean;
    bool notRead = false;
    if (const auto test = TestAt(column)) {
        const GradebookTest& t = book_.Tests()[static_cast<std::size_t>(*test)];
        notRead = t.read == GradebookTest::Read::NotOpened;
        count = t.people;
        mean = MeanMark(t.markSum, t.records);
    } else if (column == kNameColumns + book_.TestCount() + 1) {
        // The mean over every record of the subject, under the people's means.
        if (totalRow == 1) {
            // Taken over records, so people with more of them weigh more: four 5s of one person
            // and a single 2 of another give 22 / 5 = 4.40, not the 3.50 that averaging the two
            // means would give.
            mean = MeanMark(book_.MarkSum(), book_.Records());
        }
    } else {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (notRead) {
            return kNotRead;
        }
        return totalRow == 0 ? (count ? QString::number(*count) : QString()) : MeanText(mean);
    case NumberRole:
        if (notRead) {
            return {};
        }
        return totalRow == 0 ? (count ? QVariant(*count) : QVariant()) : (mean ? QVariant(*mean) : QVariant());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant GradebookModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    // Rows past the last person become total row 0, the counts, or 1, the means; the bounds check
    // above leaves no other value.
    if (const auto person = PersonAt(index.row())) {
        return PersonData(*person, index.column(), role);
    }
    return TotalsData(index.row() - book_.PersonCount(), index.column(), role);
}

QVariant GradebookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // People are numbered; the total rows are not.
        return role == Qt::DisplayRole && PersonAt(section) ? QVariant(section + 1) : QVariant();
    }
    if (const auto test = TestAt(section)) {
        const GradebookTest& t = book_.Tests()[static_cast<std::size_t>(*test)];
        const QString name = DecodeCp1251(t.name);
        const bool partly = t.read == GradebookTest::Read::Partly;
        switch (role) {
        case Qt::DisplayRole:
            // The star marks a column whose figures cover just the records read before the
            // failure; the tooltip puts it in words.
            return partly ? name + QStringLiteral(" *") : name;
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            if (partly) {
                return QStringLiteral("%1: файл прочитан не до конца").arg(name);
            }
            // A test read whole has nothing to add, and the invalid value leaves the view without
            // a tooltip.
            return t.read == GradebookTest::Read::NotOpened ? QStringLiteral("%1: файл не открылся").arg(name)
                                                            : QVariant();
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const std::array<QString, kNameColumns> names = {QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                                            QStringLiteral("Отчество")};
    if (section >= 0 && section < kNameColumns) {
        return names[static_cast<std::size_t>(section)];
    }
    if (section == kNameColumns + book_.TestCount()) {
        return QStringLiteral("Тестов");
    }
    if (section == kNameColumns + book_.TestCount() + 1) {
        return QStringLiteral("Средний балл");
    }
    return {};
}
