// What a screen reader finds in the three windows, read through Qt's accessibility interfaces as assistive
// technology reads them: every window by its caption, every button by its caption, every list by the label
// above it, and the grid by a name of its own. On Linux a list that holds text takes that text as its name
// and is announced by the label it is "labelled by", so that relation must name it at all times.
#include "admin/AdminFrmUnt.h"
#include "app/AppWindows.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "ui/DropDownList.h"

#include <QAccessible>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

// Readable failures.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Control = std::pair<QAccessible::Role, QString>;

// Every button, list and table among the window's accessible descendants, with the name each announces.
void CollectControls(QAccessibleInterface* node, std::vector<Control>& controls) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr) {
            continue;
        }
        const QAccessible::Role role = child->role();
        if (role == QAccessible::PushButton || role == QAccessible::ComboBox || role == QAccessible::Table) {
            controls.emplace_back(role, child->text(QAccessible::Name));
        }
        if (role != QAccessible::ComboBox && role != QAccessible::Table) {
            CollectControls(child, controls);
        }
    }
}

struct WindowCase {
    const char* caption;
    std::vector<Control> controls;
};

class Accessibility : public ::testing::Test {
protected:
    void ExpectAnnounced(QWidget& window, const WindowCase& expected) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(expected.caption));
        // Announced as a window of its own (a frame or a dialog), not as a pane inside one.
        EXPECT_TRUE(iface->role() == QAccessible::Window || iface->role() == QAccessible::Dialog) << expected.caption;
        std::vector<Control> found;
        CollectControls(iface, found);
        std::vector<Control> wanted = expected.controls;
        std::sort(found.begin(), found.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted) << expected.caption;
    }

    // The labels a list is labelled by, the one beside it among them.
    static void ExpectLabelledBy(DropDownList* list, const QString& label) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QStringList labels;
        for (const auto& relation : iface->relations(QAccessible::Label)) {
            labels << relation.first->text(QAccessible::Name);
        }
        EXPECT_TRUE(labels.contains(label)) << label.toStdString() << " not in " << labels.join(',').toStdString();
    }

    testkit::TempDir tmp;
    const DataDirs dirs = DataDirs::At(tmp.Path());
    AppWindows windows{dirs};
    TMainForm& main = windows.MainForm;
    TReportForm* report = windows.ReportForm;
    TAdminForm* admin = windows.AdminForm;
};

constexpr auto kButton = QAccessible::PushButton;
constexpr auto kList = QAccessible::ComboBox;
constexpr auto kTable = QAccessible::Table;

} // namespace

TEST_F(Accessibility, EveryWindowButtonListAndTheGridHasTheNameAScreenReaderAnnounces) {
    ExpectAnnounced(main, {"Ведатор", {{kButton, "Отчёт"}, {kButton, "Администрирование"}, {kButton, "Выход"}}});
    ExpectAnnounced(*report, {"Отчёт",
                              {{kList, "Класс/группа"},
                               {kList, "Предмет"},
                               {kList, "Dата"},
                               {kTable, "Результаты"},
                               {kButton, "Печать"},
                               {kButton, "Закрыть"}}});
    ExpectAnnounced(
        *admin,
        {"Администрирование",
         {{kList, "Группа"}, {kList, "Группа"}, {kButton, "Удалить"}, {kButton, "Удалить"}, {kButton, "Закрыть"}}});
}

TEST_F(Accessibility, EveryListIsLabelledByTheLabelBesideItWhateverItHolds) {
    const std::pair<DropDownList*, const char*> lists[] = {
        {report->GroupCB, "Класс/группа"}, {report->SubjCB, "Предмет"}, {report->DateCB, "Dата"},
        {admin->GroupCB, "Группа"},        {admin->GroupCB2, "Группа"},
    };
    for (const auto& [list, label] : lists) {
        ExpectLabelledBy(list, QString::fromUtf8(label));
        list->SetText(testkit::Cp("5А"));
        ExpectLabelledBy(list, QString::fromUtf8(label));
    }
}
