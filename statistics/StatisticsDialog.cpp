/*
 * Lays out the figures of one test beside a chart and saves that chart as a picture. The figures
 * arrive already computed, and the helpers here only turn them into localized text and widgets.
 * The chart function is looked up in a separate module at run time; when that fails, a note takes
 * the chart's place and the rest of the dialog works as usual. The save button leads through
 * SaveChartAs, which asks for a path, to SaveChart, which writes the file and reports failures.
 */
#include "statistics/StatisticsDialog.h"

#include "export/FileWrite.h"
#include "modules/OptionalModule.h"
#include "statistics/DistributionChart.h"
#include "ui/Handlers.h"
#include "ui/LongTimeFormat.h"
#include "ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNoData = QStringLiteral("нет данных");

// A figure's caption and value; the value is read out under the caption's name.
void AddFigure(QFormLayout& form, const QString& caption, const QString& value) {
    auto* label = new QLabel(value);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAccessibleName(caption);
    label->setAccessibleDescription(value);
    // The label is created without a parent and gets one when the form becomes part of the
    // dialog's layout.
    form.addRow(caption + u':', label);
}

QString OutOf(long long part, long long whole) {
    return QStringLiteral("%1 из %2").arg(QLocale().toString(part), QLocale().toString(whole));
}

// One row per mark, in rising order, since the map is sorted by mark. The table owns the items
// given to it.
QTableWidget* DistributionTable(const ResultStatistics& stats) {
    auto* table = new QTableWidget(static_cast<int>(stats.peoplePerMark.size()), 2);
    table->setHorizontalHeaderLabels({QStringLiteral("Оценка"), QStringLiteral("Человек")});
    table->setAccessibleName(QStringLiteral("Человек по оценкам"));
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table instead of walking through its cells, so the buttons can be
    // reached from the keyboard.
    table->setTabKeyNavigation(false);
    int row = 0;
    for (const auto& [mark, people] : stats.peoplePerMark) {
        table->setItem(row, 0, new QTableWidgetItem(QLocale().toString(mark)));
        table->setItem(row, 1, new QTableWidgetItem(QLocale().toString(people)));
        ++row;
    }
    // Has to follow the filling, as the widths are measured from the cells' contents.
    table->resizeColumnsToContents();
    return table;
}

// The chart from the charts module, or, where the module cannot be had, a line saying why.
QWidget* DistributionChartOrNote(const ResultStatistics& stats) {
    QString error;
    // The compiler cannot check this cast: the function type in DistributionChart.h and the
    // function the module exports have to be changed together.
    if (const auto chart = reinterpret_cast<DistributionChartFunction>(
            ModuleFunction(kChartModule, VEDATOR_CHARTS_TAG, kDistributionChart, error))) {
        return chart(stats.peoplePerMark, kNoData);
    }
    auto* note = new QLabel(QStringLiteral("Диаграмма недоступна: %1").arg(error));
    note->setWordWrap(true);
    // The same minimum size as the chart view has, so the dialog keeps its shape without the
    // module.
    note->setMinimumSize(360, 260);
    note->setAccessibleName(QStringLiteral("Диаграмма: человек по оценкам"));
    note->setAccessibleDescription(note->text());
    return note;
}

} // namespace

// Serves the mean and the median alike, with two decimals: 3.5 shows as "3,50" in a Russian
// locale.
QString MeanText(const std::optional<double>& value) {
    return value ? QLocale().toString(*value, 'f', 2) : kNoData;
}

// The share is a fraction of 1: 0.7 shows as "70,0 %" in a Russian locale.
QString ShareText(const std::optional<double>& share) {
    return share ? QLocale().toString(*share * 100.0, 'f', 1) + QStringLiteral(" %") : kNoData;
}

QString TimeText(const std::optional<QTime>& time) {
    return time ? QLocale().toString(*time, LongTimeFormat()) : kNoData;
}

// The chart and the table are made before the body runs and without a parent; adding them to the
// layouts below makes them children of the dialog, which then deletes them.
StatisticsDialog::StatisticsDialog(const ResultStatistics& stats, const QString& testName, QWidget* parent)
    : QDialog(parent), testName_(testName), chart_(DistributionChartOrNote(stats)),
      distribution_(DistributionTable(stats)) {
    setWindowTitle(QStringLiteral("Статистика"));
    setModal(true);

    auto* figures = new QFormLayout;
    AddFigure(*figures, QStringLiteral("Тест"), testName);
    AddFigure(*figures, QStringLiteral("Человек"), QLocale().toString(stats.people));
    AddFigure(*figures, QStringLiteral("Средняя оценка"), MeanText(stats.meanMark));
    AddFigure(*figures, QStringLiteral("Медиана оценок"), MeanText(stats.medianMark));
    // The counts stand beside the share even when it is empty: a test with no questions and no
    // correct answers reads "нет данных (верных: 0 из 0)".
    AddFigure(*figures, QStringLiteral("Доля верных ответов"),
              ShareText(stats.shareCorrect) + QStringLiteral(" (верных: ") + OutOf(stats.correct, stats.questions) +
                  u')');
    AddFigure(*figures, QStringLiteral("Доля верных в среднем на человека"),
              ShareText(stats.meanShareCorrect) + QStringLiteral(" (человек с вопросами: ") +
                  OutOf(stats.withQuestions, stats.people) + u')');
    AddFigure(*figures, QStringLiteral("Самое раннее время"), TimeText(stats.earliest));
    AddFigure(*figures, QStringLiteral("Самое позднее время"), TimeText(stats.latest));

    auto* distributionLabel = new QLabel(QStringLiteral("Человек по оценкам:"));
    // The buddy link tells assistive tools which table the caption belongs to.
    distributionLabel->setBuddy(distribution_);
    auto* left = new QVBoxLayout;
    left->addLayout(figures);
    left->addWidget(distributionLabel);
    left->addWidget(distribution_, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    // With the only stretch in this row, the chart takes the extra width when the dialog grows.
    body->addWidget(chart_, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(QStringLiteral("Сохранить диаграмму…"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    // Enter closes the dialog instead of starting a save.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { RunHandler([this] { SaveChartAs(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(820, 480);
}

// Takes the widget as it is drawn at its current size, so a larger dialog gives a larger picture.
// When the module is unavailable, the picture shows the note.
bool StatisticsDialog::SaveChart(const QString& path) {
    const QImage picture = chart_->grab().toImage();
    const WriteResult written = WriteBeside(path, [&](const QString& temporary) {
        // The format is named outright because QImage would otherwise choose it by the file name's
        // extension, and the temporary name need not end in ".png".
        return picture.save(temporary, "PNG") ? WriteResult{}
                                              : WriteResult::Failed(QStringLiteral("рисунок не удалось закодировать"),
                                                                    QStringLiteral("the picture could not be encoded"));
    });
    if (!written.ok) {
        ShowWarning(
            QStringLiteral("Не удалось сохранить файл «%1»: %2.").arg(QDir::toNativeSeparators(path), written.reason));
    }
    return written.ok;
}

void StatisticsDialog::SaveChartAs() {
    QFileDialog dialog(this, QStringLiteral("Сохранить диаграмму"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Рисунок PNG (*.png)"));
    // Added to a name typed without an extension.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(testName_ + QStringLiteral(" статистика.png"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The result can be dropped, as SaveChart has already shown the warning.
        SaveChart(dialog.selectedFiles().front());
    }
}

// The figures are computed once, before the dialog opens; later changes to the results do not
// reach it.
void ShowStatistics(QWidget* parent, const ExportTable& results, const QString& testName) {
    StatisticsDialog dialog(ComputeStatistics(results), testName, parent);
    dialog.exec();
}
