/*
 * Turns one comparison into what can be exported, printed or named for saving. The constructor
 * fills cells_ once, and Table() and Lines() both work from that copy; Write() hands both to
 * WriteTableFile. kinds_ holds one entry per column and must stay as wide as cells_.
 */
#include "pupils/ClassComparisonOutput.h"

#include "text/Cp1251.h"

#include <algorithm>

ClassComparisonOutput::ClassComparisonOutput(const ClassComparison& comparison)
    : cells_(comparison.Columns()), subject_(comparison.subject),
      kinds_(static_cast<std::size_t>(comparison.Columns()), CellKind::Text) {
    // The counts are numbers; names and means text.
    kinds_[1] = kinds_[2] = CellKind::Integer;
    // With three marks, columns 4 to 6 become integers; the shared dates from column 7 on stay
    // text.
    std::fill_n(kinds_.begin() + ClassComparison::kFirstMarkColumn, comparison.marks.size(), CellKind::Integer);
    FillComparisonGrid(comparison, cells_);
}

ExportTable ClassComparisonOutput::Table() const {
    const QString subject = DecodeCp1251(subject_);
    return ExportTable{cells_, kinds_, QStringLiteral("Сравнение классов по предмету %1").arg(subject), subject,
                       QString()};
}

std::vector<std::string> ClassComparisonOutput::Lines(const QPageLayout& page) const {
    // subject_ is already Windows-1251, so only the literal is encoded before they are joined.
    return PrintedTableLines(cells_, EncodeCp1251(QStringLiteral("Сравнение классов по предмету ")) + subject_ + ".", 1,
                             page);
}

WriteResult ClassComparisonOutput::Write(GradebookFormat format, const QString& path) const {
    return WriteTableFile(
        format, Table(), [this](const QPageLayout& page) { return Lines(page); }, path);
}

QString ClassComparisonOutput::SuggestedName() const {
    return QStringLiteral("%1 сравнение классов").arg(DecodeCp1251(subject_));
}
