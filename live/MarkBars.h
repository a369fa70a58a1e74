#pragma once

#include <QString>
#include <QWidget>
#include <map>

// A small bar chart of how many people got each mark, painted here rather than with Qt Charts so that
// following a test loads nothing more. Marks from the lowest to the highest given stand side by side (gaps
// included when there are few); a screen reader hears the same figures as text.
class MarkBars : public QWidget {
    Q_OBJECT

public:
    explicit MarkBars(QWidget* parent = nullptr);

    void SetCounts(const std::map<int, int>& peoplePerMark);
    // "оценка 5: 3; оценка 4: 2", or "нет данных".
    QString Text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<int, int> counts_;
};
