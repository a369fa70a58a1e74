#include "gradebook/GradebookText.h"

#include "testkit/Fixture.h"
#include "text/Cp1251.h"

#include <gtest/gtest.h>

using testkit::Cp;
using testkit::Person;

namespace {

std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        out.push_back(DecodeCp1251(line).toStdString());
    }
    return out;
}

// Every character as wide as the next: columns line up by their byte counts.
double OneEach(unsigned char) {
    return 1;
}

class GradebookText : public ::testing::Test {
protected:
    GradebookText() {
        tree.Results("5А", "Физика", "1.09.2024",
                     {Person("Ли", "Ан", "", 45000.5, 10, 7, 4), Person("Ли", "Ан", "", 45000.5, 10, 9, 5)});
        tree.Results("5А", "Физика", "2.09.2024", {Person("Ким", "Ира", "Оль", 45000.5, 10, 2, 2)});
        std::filesystem::create_directory(tree.Subject("5А", "Физика") / "итог");
        model.emplace(ReadGradebook(DataDirs::At(tmp.Path()), Cp("5А"), Cp("Физика")));
        grid.emplace(model->columnCount());
        FillGradebookGrid(*model, *grid);
    }

    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    std::optional<GradebookModel> model;
    std::optional<TextGridModel> grid;
};

TEST_F(GradebookText, GridHoldsWhatTheWindowShowsInWindows1251) {
    ASSERT_EQ(grid->RowCount(), model->rowCount() + 1);
    EXPECT_EQ(grid->Cell(5, 0), Cp("итог"));
    EXPECT_EQ(grid->Cell(0, 1), Cp("Ким"));
    EXPECT_EQ(grid->Cell(3, 2), "4/5");
    EXPECT_EQ(grid->Cell(5, 2), "\x97"); // the dash of a file that did not open
    EXPECT_EQ(grid->Cell(0, 3), Cp("Человек"));
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int col = 0; col < model->columnCount(); ++col) {
            EXPECT_EQ(DecodeCp1251(grid->Cell(col, row + 1)), model->index(row, col).data().toString()) << row << col;
        }
    }
}

TEST_F(GradebookText, LinesCutTheTestsIntoBlocksThatFitBesideTheNames) {
    const std::string title = "Сводная ведомость группы 5А по предмету Физика.";
    // Widths: names 12 ("Средний балл"), 3, 8; tests 9, 9, 4; totals 6, 12.
    const struct {
        std::size_t lineBytes;
        std::vector<std::string> lines;
    } cases[] = {
        {200,
         {title, "", "Фамилия       Имя  Отчество  1.09.2024  2.09.2024  итог  Тестов  Средний балл", "",
          "Ким           Ира  Оль                  2          —     1       2.00",
          "Ли            Ан             4/5                   —     1       4.50",
          "Человек                      1          1          —",
          "Средний балл                 4.50       2.00       —             3.67"}},
        // Room beside the names for two tests, then for "итог" and "Тестов": the rest follow in blocks of
        // their own, the names repeated.
        {50,
         {title,
          "",
          "Фамилия       Имя  Отчество  1.09.2024  2.09.2024",
          "",
          "Ким           Ира  Оль                  2",
          "Ли            Ан             4/5",
          "Человек                      1          1",
          "Средний балл                 4.50       2.00",
          "",
          "Фамилия       Имя  Отчество  итог  Тестов",
          "",
          "Ким           Ира  Оль       —     1",
          "Ли            Ан             —     1",
          "Человек                      —",
          "Средний балл                 —",
          "",
          "Фамилия       Имя  Отчество  Средний балл",
          "",
          "Ким           Ира  Оль       2.00",
          "Ли            Ан             4.50",
          "Человек",
          "Средний балл                 3.67"}},
        // Too narrow even for one: one column a block all the same.
        {10,
         {title,
          "",
          "Фамилия       Имя  Отчество  1.09.2024",
          "",
          "Ким           Ира  Оль",
          "Ли            Ан             4/5",
          "Человек                      1",
          "Средний балл                 4.50",
          "",
          "Фамилия       Имя  Отчество  2.09.2024",
          "",
          "Ким           Ира  Оль       2",
          "Ли            Ан",
          "Человек                      1",
          "Средний балл                 2.00",
          "",
          "Фамилия       Имя  Отчество  итог",
          "",
          "Ким           Ира  Оль       —",
          "Ли            Ан             —",
          "Человек                      —",
          "Средний балл                 —",
          "",
          "Фамилия       Имя  Отчество  Тестов",
          "",
          "Ким           Ира  Оль       1",
          "Ли            Ан             1",
          "Человек",
          "Средний балл",
          "",
          "Фамилия       Имя  Отчество  Средний балл",
          "",
          "Ким           Ира  Оль       2.00",
          "Ли            Ан             4.50",
          "Человек",
          "Средний балл                 3.67"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(GradebookLines(*grid, Cp("5А"), Cp("Физика"), OneEach, static_cast<double>(c.lineBytes))),
                  c.lines)
            << c.lineBytes;
    }
}

} // namespace

namespace {

TEST(GradebookLines, ColumnsLineUpInAProportionalFont) {
    // Names of few wide letters against many narrow ones, then a test and the two totals.
    TextGridModel grid(GradebookModel::kNameColumns + 3);
    grid.SetRowCount(3);
    const std::vector<std::vector<std::string>> rows = {
        {"Surname", "", "", "T", "N", "M"}, {"WWW", "", "", "4", "1", "4"}, {"iiiiii", "", "", "5", "1", "5"}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            grid.SetCell(col, row, rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
        }
    }
    const auto width = [](unsigned char ch) { return ch == 'W' ? 5.0 : ch == 'i' || ch == ' ' ? 1.0 : 2.0; };
    const auto lines = GradebookLines(grid, "g", "s", width, 1000);
    ASSERT_EQ(lines.size(), 2u + 4u);
    // Where the test's cell begins on each line, measured: within one space of the same place.
    std::vector<double> starts;
    for (const std::size_t at : {2u, 4u, 5u}) {
        const std::string& line = lines[at];
        const std::size_t cell = line.find_first_of("T45");
        double x = 0;
        for (std::size_t i = 0; i < cell; ++i) {
            x += width(static_cast<unsigned char>(line[i]));
        }
        starts.push_back(x);
    }
    // "WWW" is the widest name (15, "Surname" 14); two empty name columns follow, each after a gap of two
    // spaces: the test column starts at 21, and a line reaches it to within one space.
    for (const double x : starts) {
        EXPECT_GE(x, 21.0);
        EXPECT_LT(x, 22.0);
    }
}

} // namespace
