/*
 * Checks the figures computed from a table of test results and the dialog that presents them.
 * ResultGrid turns short row literals into a text grid, ResultsOf wraps the grid with a kind for
 * its columns, and ComputeStatistics yields the figures, which are compared directly or handed to
 * a StatisticsDialog. The dialog tests read labels by accessible name, the distribution table, the
 * chart's description and the saved picture. Where a call opens a modal window, the helper that
 * answers it is set up first, because the call returns only once that window is closed.
 */
#include "statistics/ResultStatistics.h"
#include "statistics/StatisticsDialog.h"

#include "testkit/Fixture.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/NextModal.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct Row {
    const char* time;
    const char* questions;
    const char* correct;
    const char* mark;
};

// Row 0 stays unfilled and the data begins at row 1. The grid has at least two rows: three results
// give 4, no results give 2, the second being a blank row that must not count as a person.
std::unique_ptr<TextGridModel> ResultGrid(const std::vector<Row>& rows) {
    auto grid = std::make_unique<TextGridModel>(7);
    grid->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    int at = 1;
    for (const Row& row : rows) {
        // Named so that it outlives the array: the string_view in cells would otherwise point into
        // a temporary gone before SetRow reads it.
        const std::string surname = testkit::Cp("Иванов");
        const std::string_view cells[] = {surname, "", "", row.time, row.questions, row.correct, row.mark};
        grid->SetRow(at++, cells);
    }
    return grid;
}

ExportTable ResultsOf(const TextGridModel& grid) {
    using enum CellKind;
    // The kinds follow the cell order of ResultGrid, so a column moved there has to move here too.
    return {grid, {Text, Text, Text, Time, Integer, Integer, Integer}, {}, {}, QStringLiteral("HH:mm:ss")};
}

struct Case {
    const char* name;
    std::vector<Row> rows;
    int people;
    // An empty optional means the figure does not exist, which differs from 0.0. The share divides
    // the sums, while meanShare averages the shares of the people: 1 of 4 and 8 of 8 give 9/12 =
    // 0.75 against (0.25 + 1.0) / 2 = 0.625.
    std::optional<double> mean, median, share, meanShare;
    long long questions, correct;
    // The divisor of meanShare: rows with both counts readable and more than zero questions.
    int withQuestions;
    const char* earliest; // nullptr: none
    const char* latest;
    // Marks that nobody got have no entry.
    std::map<long long, int> perMark;
};

} // namespace

TEST(ResultStatistics, MatchHandComputedFiguresIncludingOddValues) {
    // A row adds to the sums only if both of its counts are numbers: "много" with 7 and 10 with
    // "x" leave both sums at 0. Negative counts do add up: -5 + 10 = 5 questions and 3 + 5 = 8
    // correct give 8/5, yet only the second row has a share of its own, 5/10. In the first case
    // the earliest time stands in the second row, so taking the first row's time would fail.
    const Case cases[] = {
        {"an ordinary class",
         {{"09:00:00", "10", "9", "5"},
          {"08:59:59", "10", "7", "4"},
          {"10:15:00", "10", "7", "4"},
          {"09:30:00", "10", "5", "3"}},
         4,
         4.0,
         4.0,
         0.7,
         0.7,
         40,
         28,
         4,
         "08:59:59",
         "10:15:00",
         {{3, 1}, {4, 2}, {5, 1}}},
        {"an even count takes the middle two",
         {{"", "4", "1", "2"}, {"", "8", "8", "5"}},
         2,
         3.5,
         3.5,
         0.75,
         (0.25 + 1.0) / 2,
         12,
         9,
         2,
         nullptr,
         nullptr,
         {{2, 1}, {5, 1}}},
        {"zero questions divide nothing",
         {{"12:00:00", "0", "0", "0"}},
         1,
         0.0,
         0.0,
         std::nullopt,
         std::nullopt,
         0,
         0,
         0,
         "12:00:00",
         "12:00:00",
         {{0, 1}}},
        {"negative counts are added as shown; a share needs questions",
         {{"", "-5", "3", "200"}, {"", "10", "5", "2"}},
         2,
         101.0,
         101.0,
         8.0 / 5.0,
         0.5,
         5,
         8,
         1,
         nullptr,
         nullptr,
         {{2, 1}, {200, 1}}},
        {"questions summing to below zero give no share",
         {{"", "-10", "3", "1"}, {"", "2", "1", "3"}},
         2,
         2.0,
         2.0,
         std::nullopt,
         0.5,
         -8,
         4,
         1,
         nullptr,
         nullptr,
         {{1, 1}, {3, 1}}},
        {"cells that are no numbers take no part",
         {{"утро", "много", "7", ""}, {"07:00:00", "10", "x", "4"}},
         2,
         4.0,
         4.0,
         std::nullopt,
         std::nullopt,
         0,
         0,
         0,
         "07:00:00",
         "07:00:00",
         {{4, 1}}},
        {"an empty table",
         {},
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         0,
         0,
         0,
         nullptr,
         nullptr,
         {}},
    };
    for (const Case& c : cases) {
        const auto grid = ResultGrid(c.rows);
        const ResultStatistics stats = ComputeStatistics(ResultsOf(*grid));
        EXPECT_EQ(stats.people, c.people) << c.name;
        // Exact comparison works for these means and medians, since values such as 3.5 and 101.0
        // have exact binary forms. The shares, 0.7 among them, need the tolerant comparison below.
        EXPECT_EQ(stats.meanMark, c.mean) << c.name;
        EXPECT_EQ(stats.medianMark, c.median) << c.name;
        EXPECT_EQ(stats.questions, c.questions) << c.name;
        EXPECT_EQ(stats.correct, c.correct) << c.name;
        EXPECT_EQ(stats.withQuestions, c.withQuestions) << c.name;
        // Has to stop the test on a mismatch, because the value is dereferenced below after a look
        // at the expected side only.
        ASSERT_EQ(stats.shareCorrect.has_value(), c.share.has_value()) << c.name;
        if (c.share) {
            EXPECT_DOUBLE_EQ(*stats.shareCorrect, *c.share) << c.name;
        }
        ASSERT_EQ(stats.meanShareCorrect.has_value(), c.meanShare.has_value()) << c.name;
        if (c.meanShare) {
            EXPECT_DOUBLE_EQ(*stats.meanShareCorrect, *c.meanShare) << c.name;
        }
        const auto timeOf = [](const char* text) {
            return text ? std::optional(QTime::fromString(QString::fromLatin1(text), "HH:mm:ss")) : std::nullopt;
        };
        EXPECT_EQ(stats.earliest, timeOf(c.earliest)) << c.name;
        EXPECT_EQ(stats.latest, timeOf(c.latest)) << c.name;
        EXPECT_EQ(stats.peoplePerMark, c.perMark) << c.name;
    }
}

TEST(StatisticsDialog, EveryFigureIsLabelledTextAndTheDistributionATable) {
    // The marks give 13/3 = 4.33. The row without questions is left out of the shares, (0.9 + 0.6)
    // / 2 = 0.75, but still supplies the earliest time; the row without a time still counts for
    // the rest.
    const auto grid = ResultGrid({{"09:00:00", "10", "9", "5"}, {"08:30:00", "0", "0", "4"}, {"", "10", "6", "4"}});
    const ResultStatistics stats = ComputeStatistics(ResultsOf(*grid));
    StatisticsDialog dialog(stats, QStringLiteral("5А Физика 12.05.2004"), nullptr);
    dialog.show();

    QMap<QString, QString> figures;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->accessibleName().isEmpty()) {
            // A figure missing from the dialog reads as an empty string below, so the comparison
            // fails instead of crashing.
            figures[label->accessibleName()] = label->text();
        }
    }
    EXPECT_EQ(figures["Человек"], "3");
    EXPECT_EQ(figures["Средняя оценка"], "4.33");
    EXPECT_EQ(figures["Медиана оценок"], "4.00");
    EXPECT_EQ(figures["Доля верных ответов"], "75.0 % (верных: 15 из 20)");
    EXPECT_EQ(figures["Доля верных в среднем на человека"], "75.0 % (человек с вопросами: 2 из 3)");
    EXPECT_EQ(figures["Самое раннее время"], "08:30:00");
    EXPECT_EQ(figures["Самое позднее время"], "09:00:00");

    const QTableWidget* table = dialog.Distribution();
    // Checked first, since item() returns null outside the table. The rows run by ascending mark.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "4");
    EXPECT_EQ(table->item(0, 1)->text(), "2");
    EXPECT_EQ(table->item(1, 0)->text(), "5");
    EXPECT_EQ(table->item(1, 1)->text(), "1");
    // Asks by class name, which needs no chart header here.
    EXPECT_TRUE(dialog.Chart()->inherits("QChartView"));
    EXPECT_EQ(dialog.Chart()->accessibleDescription(), "оценка 4: 2; оценка 5: 1");
}

TEST(StatisticsDialog, AnEmptyTableShowsNoDataRatherThanFailing) {
    const auto grid = ResultGrid({});
    StatisticsDialog dialog(ComputeStatistics(ResultsOf(*grid)), {}, nullptr);
    dialog.show();
    int noData = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Adds 1 for a match and 0 otherwise.
        noData += label->text().startsWith("нет данных");
    }
    EXPECT_EQ(noData, 6); // the six figures that rest on rows
    EXPECT_EQ(dialog.Distribution()->rowCount(), 0);
}

TEST(StatisticsDialog, TheChartSavesAsAPicture) {
    const auto grid = ResultGrid({{"09:00:00", "10", "9", "5"}});
    StatisticsDialog dialog(ComputeStatistics(ResultsOf(*grid)), {}, nullptr);
    dialog.show();
    const testkit::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "chart.png").string());
    ASSERT_TRUE(dialog.SaveChart(path));
    const QImage saved(path, "PNG");
    // An unreadable picture has size 0 by 0, so this also proves that the file was loaded.
    EXPECT_EQ(saved.size(), dialog.Chart()->size());

    ModalWatcher watcher;
    // The path treats the picture just saved as a folder, which fails whatever rights the user
    // has.
    EXPECT_FALSE(dialog.SaveChart(path + "/inside.png"));
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Не удалось сохранить файл «" + path + "/inside.png»: Not a directory.");
}

TEST(StatisticsDialog, ItsSaveButtonAsksForAFileAndAddsTheExtension) {
    const auto grid = ResultGrid({{"09:00:00", "10", "9", "5"}});
    StatisticsDialog dialog(ComputeStatistics(ResultsOf(*grid)), QStringLiteral("5А Физика 12.05.2004"), nullptr);
    dialog.show();
    const testkit::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    QString suggested;
    // Registered before the click, as the callback runs inside the event loop of the file dialog.
    // The object names looked up are those of Qt's own dialog, not of a native one.
    OnNextModal<QFileDialog>([&](QFileDialog* files) {
        suggested = QFileInfo(files->selectedFiles().value(0)).fileName();
        files->setDirectory(folder);
        auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText("диаграмма");
        files->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    });
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Сохранить диаграмму…") {
            // Returns after the file dialog has closed, so the suggested name is filled in by
            // then.
            button->click();
        }
    }
    EXPECT_EQ(suggested, "5А Физика 12.05.2004 статистика.png");
    EXPECT_FALSE(QImage(folder + "/диаграмма.png", "PNG").isNull());
}
