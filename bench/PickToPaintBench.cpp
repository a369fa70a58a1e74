// Picking a date in the real report window, from the handler's start until the grid has been painted with
// the file's 10^6 rows, against the faster of the two load floors (read, decode, sort and draw the rows
// that fit the view: bench/LoadFloor.h).
#include "bench/BenchData.h"
#include "bench/LoadFloor.h"
#include "bench/SideBySide.h"
#include "bench/StartupProbe.h"
#include "report/ReportFrmUnt.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QImage>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }

private:
    int count_ = 0;
};

// Runs the event loop until the widget has been painted once more; false when that never happens.
bool UntilPainted(const PaintCounter& paints, int before) {
    const QDeadlineTimer deadline(20000);
    while (paints.Count() == before) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void PickToPainted(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const testkit::TempDir dir;
    const auto path = bench::WriteResults(dir.Path(), bench::People(n));
    TReportForm form(DataDirs::At(dir.Path()));
    if (!bench::ShowAndWait(form)) {
        state.SkipWithError("the report window was never shown");
        return;
    }
    // The cascade as far as the date list, as the window's handlers walk it.
    form.GroupCB->SetText(bench::kGroup);
    form.SubjCBEnter();
    form.SubjCB->SetText(bench::kSubject);
    form.DateCBEnter();
    PaintCounter paints(form.sg1->viewport());
    bool painted = true;
    auto pick = [&] {
        const int before = paints.Count();
        form.DateCB->SetText(bench::kDate);
        form.DateCBChange();
        painted = UntilPainted(paints, before) && painted;
    };
    pick();
    for (const auto sort : {loadfloor::Sort::PrefixStableSort, loadfloor::Sort::RankCountingSort}) {
        if (const std::string differs = loadfloor::Differs(loadfloor::Load(path, sort), form.Grid());
            !differs.empty()) {
            state.SkipWithError(("the floor's table is not the window's: " + differs).c_str());
            return;
        }
    }
    const loadfloor::View view{form.sg1->size(), form.sg1->font(), {160, 160, 160, 118, 60, 50, 50}};
    QImage image(view.size, QImage::Format_ARGB32_Premultiplied);
    auto floor = [&](loadfloor::Sort sort) {
        return [&, sort] { loadfloor::Paint(loadfloor::Load(path, sort), view, image); };
    };
    // The goal is for a large file; a small one shows what a pick costs at least.
    RunAgainstFloors(state, state.range(0), n >= 1000000 ? 2.0 : 0.0,
                     [&] {
                         ResetGrid(form.Grid());
                         UntilPainted(paints, paints.Count());
                     },
                     pick,
                     {{"prefix_sort", floor(loadfloor::Sort::PrefixStableSort)},
                      {"rank_sort", floor(loadfloor::Sort::RankCountingSort)}});
    if (!painted) {
        state.SkipWithError("the grid was not painted after the pick");
    }
}

} // namespace

BENCHMARK(PickToPainted)->Arg(1000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
