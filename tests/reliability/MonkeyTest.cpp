#include "admin/AdminFrmUnt.h"
#include "app/AppWindows.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/reliability/TreeSnapshot.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/Typing.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace fs = std::filesystem;
using testkit::Person;
using testkit::TreeWriter;

namespace {

constexpr int kActions = 5000;
constexpr int kActionsPerTree = 600; // then the tree is written afresh, so deletions keep finding something
constexpr unsigned kSeed = 20040512;

// Odd names, a truncated and an empty result file, links out of the tree and a loop, as other programs
// may leave them.
void WriteTree(const fs::path& app) {
    const TreeWriter tree(app);
    auto truncated = TreeWriter::Concat({Person("Яковлев"), Person("Абрамов"), Person("Борисов")});
    truncated.resize(250);
    for (const char* group : {"5А", "10.А", "a*b?c", "a\nb", "中文",
                              "a\xFF"
                              "b",
                              "\xEF\xBB\xBF"
                              "5А",
                              ".hidden"}) {
        tree.Results(group, "Физика", "12.05.2004", {Person("Петров"), Person("Абрамов"), Person("Ёлкин")});
        tree.Results(group, "Физика", "empty", {});
        TreeWriter::WriteBytes(tree.Subject(group, "Физика") / "broken.res", truncated);
        fs::create_directories(tree.Subject(group, "Физика") / "dir.res");
    }
    tree.Results("5А", "История", "01.09.2004", {Person("Ильин"), Person("")});
    TreeWriter::WriteBytes(tree.ResultsDir() / "x.dat", {});
    TreeWriter::WriteBytes(tree.ResultsDir() / "..x", {});
    TreeWriter::WriteBytes(app / "outside" / "Чужой" / "Физика" / "d.res", TreeWriter::Concat({Person("Чужаков")}));
    TreeWriter::WriteBytes(app / "outside" / "alone", {std::byte{1}});
    fs::create_directory_symlink(app / "outside" / "Чужой", tree.ResultsDir() / "Чужой");
    fs::create_symlink("loop", tree.ResultsDir() / "loop");
    for (const char* reference : {"5А.gro", "10.А.gro", "a*b?c.gro", "中.gro", "5Б.GRO"}) {
        tree.Reference(reference);
    }
    fs::create_symlink(app / "outside" / "alone", tree.ReferenceDir() / "Чужой.gro");
}

const std::set<QString> kMessages = {"Ошибка открытия файла.", "Read beyond end of file.",
                                     "Нет информации для вывода на печать.", "Ошибка при печати."};

const QString kTypeable =
    QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ0123456789.*");
const QString kNames[] = {"5А", "10", "Физика", "История", "12.05.2004", "broken", "empty", "Чужой", "."};

// clang-format off
const std::pair<int, Qt::KeyboardModifiers> kKeys[] = {
    {Qt::Key_Tab, {}}, {Qt::Key_Backtab, {}}, {Qt::Key_Return, {}}, {Qt::Key_Enter, {}}, {Qt::Key_Escape, {}},
    {Qt::Key_Space, {}}, {Qt::Key_Up, {}}, {Qt::Key_Down, {}}, {Qt::Key_PageUp, {}}, {Qt::Key_PageDown, {}},
    {Qt::Key_Home, {}}, {Qt::Key_End, {}}, {Qt::Key_Left, {}}, {Qt::Key_Right, {}}, {Qt::Key_Backspace, {}},
    {Qt::Key_Delete, {}}, {Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
};
// clang-format on

// Random key presses, clicks and typing at whichever of the program's windows is in front, for a fixed
// number of actions; message boxes are left to the watcher. The run is the program's own: its three
// windows over a real tree, with the main window's close ending a run of the event loop.
class Monkey : public QObject {
public:
    Monkey() {
        WriteTree(tmp.Path());
        before = TreeSnapshot(tmp.Path());
        entriesBefore = before.size();
        main.installEventFilter(this);
        // The path each press of a delete button may remove, as the text names it; nothing else may go.
        QObject::connect(admin->Del1Btn, &QPushButton::pressed,
                         [this] { Allow(admin->GroupCB, "Справочник", ".gro"); });
        QObject::connect(admin->Del2Btn, &QPushButton::pressed, [this] { Allow(admin->GroupCB2, "Результаты", ""); });
        for (BitBtn* button : {admin->Del1Btn, admin->Del2Btn}) {
            QObject::connect(button, &QPushButton::clicked, [this] {
                const std::size_t entries = TreeSnapshot(tmp.Path()).size();
                deleted += entries < entriesBefore ? 1 : 0;
                entriesBefore = entries;
                CheckDisk("after a delete button");
            });
        }
    }

    void Run() {
        main.show();
        while (actions < kActions) {
            Schedule(0);
            QApplication::exec(); // the program's own loop, which the main window's closing ends
            if (actions < kActions) {
                // The event loop ended: only the main window's closing may end it.
                EXPECT_TRUE(mainClosed) << "the program ended by itself after " << actions << " actions";
                mainClosed = false;
                ++runs;
                main.show();
            }
        }
        CheckDisk("at the end");
    }

    int actions = 0;
    int runs = 1;
    std::map<QString, int> seen;
    std::map<QString, int> actionsAt; // by window
    int tablesShown = 0;              // steps with rows in the report window's table
    int deleted = 0;                  // presses of a delete button that removed something
    std::vector<std::string> escaped;

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &main && event->type() == QEvent::Close) {
            mainClosed = true;
        }
        return false;
    }

    int Random(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // One chain of steps only, whichever event loop runs it.
    void Schedule(int ms) {
        if (!scheduled) {
            scheduled = true;
            QTimer::singleShot(ms, this, [this] {
                scheduled = false;
                Step();
            });
        }
    }

    void Step() {
        if (QApplication::activeModalWidget() != nullptr &&
            qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr) {
            Schedule(5); // the watcher answers it
            return;
        }
        Record();
        CheckWindows();
        if (report->isVisible() && (report->Grid().RowCount() > 2 || !report->Grid().Cell(0, 1).empty())) {
            ++tablesShown;
        }
        if (actions >= kActions) {
            Finish();
            return;
        }
        // The next step is due inside whatever modal loop this one opens.
        Schedule(1);
        ++actions;
        if (actions % kActionsPerTree == 0 && QApplication::activeModalWidget() == nullptr) {
            CheckDisk("before the tree is written afresh");
            fs::remove_all(tmp.Path());
            fs::create_directories(tmp.Path());
            WriteTree(tmp.Path());
            before = TreeSnapshot(tmp.Path());
            entriesBefore = before.size();
            allowed.clear();
            return;
        }
        try {
            Act();
        } catch (const std::exception& error) {
            escaped.push_back(error.what());
        } catch (...) {
            escaped.push_back("an exception of unknown type");
        }
        // A button held down is clicked later, with whatever text its list has by then.
        if (admin->Del1Btn->isDown()) {
            Allow(admin->GroupCB, "Справочник", ".gro");
        }
        if (admin->Del2Btn->isDown()) {
            Allow(admin->GroupCB2, "Результаты", "");
        }
    }

    QWidget* Front() const {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr ? modal : const_cast<TMainForm*>(&main);
    }

    void Act() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ActOnPopup(popup);
            return;
        }
        QWidget* window = Front();
        if (!window->isVisible()) {
            return;
        }
        ++actionsAt[window->objectName()];
        if (QApplication::activeWindow() != window) {
            QApplication::setActiveWindow(window);
        }
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != window) {
            focus = window;
        }
        const int what = Random(100);
        if (what < 30) {
            OpenAList(window);
        } else if (what < 50) {
            const auto& [key, modifiers] = kKeys[Random(static_cast<int>(std::size(kKeys)))];
            QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
        } else if (what < 62) {
            QString text;
            if (Random(3) == 0) {
                text = kNames[Random(static_cast<int>(std::size(kNames)))];
            } else {
                for (int n = 1 + Random(4); n > 0; --n) {
                    text += kTypeable[Random(static_cast<int>(kTypeable.size()))];
                }
            }
            TypeText(focus, text);
        } else if (what < 98) {
            Click(window);
        } else {
            window->close(); // the frame's close button
        }
    }

    // A user's way to a pick: a click into one of the window's lists and its popup opened from the keyboard;
    // the next step acts on the popup. Half the time it is the first list of the cascade still to be chosen,
    // as a user who means to see a test goes on.
    void OpenAList(QWidget* window) {
        std::vector<DropDownList*> lists;
        if (window == report) {
            lists = {report->GroupCB, report->SubjCB, report->DateCB};
        } else if (window == admin) {
            lists = {admin->GroupCB, admin->GroupCB2};
        } else {
            Click(window);
            return;
        }
        DropDownList* list = lists[static_cast<std::size_t>(Random(static_cast<int>(lists.size())))];
        if (Random(2) == 0) {
            for (DropDownList* next : lists) {
                if (!IsListedText(*next) || next->currentText().isEmpty()) {
                    list = next;
                    break;
                }
            }
        }
        QTest::mouseClick(list->lineEdit(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    }

    void Click(QWidget* window) {
        std::vector<QWidget*> targets;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isVisible() && child->isEnabled() && child->window() == window &&
                (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                 qobject_cast<QLineEdit*>(child) || child->objectName() == "qt_scrollarea_viewport")) {
                targets.push_back(child);
            }
        }
        QWidget* target =
            targets.empty() ? window : targets[static_cast<std::size_t>(Random(static_cast<int>(targets.size())))];
        if (target == main.ExitBtn && Random(8) != 0) {
            target = Random(2) == 0 ? main.RepBtn : main.BitBtn2; // ending the program ends the play
        }
        const QPoint at(Random(std::max(1, target->width())), Random(std::max(1, target->height())));
        QTest::mouseClick(target, Random(10) == 0 ? Qt::RightButton : Qt::LeftButton, {}, at);
    }

    void ActOnPopup(QWidget* popup) {
        auto* view = popup->findChild<QAbstractItemView*>();
        if (view == nullptr || Random(4) == 0) {
            const int keys[] = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown};
            QTest::keyClick(view != nullptr ? static_cast<QWidget*>(view) : popup,
                            static_cast<Qt::Key>(keys[Random(static_cast<int>(std::size(keys)))]));
            return;
        }
        const int rows = view->model()->rowCount();
        if (rows == 0) {
            QTest::keyClick(view, Qt::Key_Escape);
            return;
        }
        // Popups take clicks through their window, as a user's click arrives.
        const QRect item = view->visualRect(view->model()->index(Random(rows), 0));
        const QPoint at = view->viewport()->mapTo(popup, item.center());
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, at);
    }

    void Finish() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            Schedule(1);
            return;
        }
        QApplication::exit(0);
    }

    void Record() {
        for (std::size_t i = seenBoxes; i < watcher.Boxes().size(); ++i) {
            const ModalWatcher::Seen& box = watcher.Boxes()[i];
            ++seen[box.text];
            EXPECT_TRUE(kMessages.contains(box.text)) << "unexpected message \"" << box.text.toStdString() << "\"";
        }
        seenBoxes = watcher.Boxes().size();
    }

    void CheckWindows() {
        int visible = 0;
        for (const QWidget* window :
             {static_cast<QWidget*>(&main), static_cast<QWidget*>(report), static_cast<QWidget*>(admin)}) {
            visible += window->isVisible() ? 1 : 0;
        }
        EXPECT_LE(visible, 1) << "after " << actions << " actions";
    }

    void Allow(const DropDownList* list, const char* dir, const char* extension) {
        const QString text = list->currentText();
        if (!text.isEmpty() && !text.contains(QChar(0xFFFD))) {
            allowed.insert(std::string(dir) + "/" + (text + extension).toStdString());
        }
    }

    void CheckDisk(const char* when) {
        auto expected = before;
        auto now = TreeSnapshot(tmp.Path());
        for (const std::string& gone : allowed) {
            expected = WithoutEntry(expected, gone);
            now = WithoutEntry(now, gone);
        }
        EXPECT_EQ(now, expected) << when << ", after " << actions << " actions";
    }

    testkit::TempDir tmp;
    std::vector<std::string> before;
    std::set<std::string> allowed;
    AppWindows windows{DataDirs::At(tmp.Path())};
    TMainForm& main = windows.MainForm;
    TReportForm* report = windows.ReportForm;
    TAdminForm* admin = windows.AdminForm;
    ModalWatcher watcher;
    std::size_t seenBoxes = 0;
    std::size_t entriesBefore = 0;
    std::mt19937 random{kSeed};
    bool mainClosed = false;
    bool scheduled = false;
};

// Qt's own words when an exception comes through its event loop.
std::vector<std::string> qtComplaints;

void NoteQtMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains("exception", Qt::CaseInsensitive)) {
        qtComplaints.push_back(message.toStdString());
    }
}

} // namespace

TEST(Monkey, ThousandsOfRandomActionsNeitherCrashNorLetAnExceptionOutNorTouchWhatWasNotDeleted) {
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock"); // no printer: "Печать" can only fail
    const QtMessageHandler previous = qInstallMessageHandler(NoteQtMessages);
    {
        Monkey monkey;
        monkey.Run();
        EXPECT_EQ(monkey.actions, kActions);
        EXPECT_TRUE(monkey.escaped.empty()) << monkey.escaped.front();
        std::string summary = std::to_string(monkey.runs) + " runs, " + std::to_string(monkey.tablesShown) +
                              " steps with a table shown, " + std::to_string(monkey.deleted) + " deletions;";
        for (const auto& [window, count] : monkey.actionsAt) {
            summary += " " + window.toStdString() + " " + std::to_string(count);
        }
        for (const auto& [text, count] : monkey.seen) {
            summary += " \"" + text.toStdString() + "\" " + std::to_string(count) + "x";
        }
        RecordProperty("messages", summary);
        std::printf("%s\n", summary.c_str());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(qtComplaints.empty()) << qtComplaints.front();
}
