#include "export/CsvWriter.h"

#include "export/CellText.h"

#include <QIODevice>
#include <array>

namespace {

constexpr char16_t kSeparator = u';';
constexpr char16_t kWordJoiner = u'\u2060';

bool NeedsQuotes(QStringView text) {
    for (const QChar ch : text) {
        if (ch == kSeparator || ch == u',' || ch == u'"') {
            return true;
        }
    }
    return !text.isEmpty() && (text.front() == u' ' || text.back() == u' ');
}

bool IsTruthValue(QStringView text) {
    static const std::array<QStringView, 6> words = {u"TRUE", u"FALSE", u"ИСТИНА", u"ЛОЖЬ", u"WAHR", u"FALSCH"};
    for (const QStringView word : words) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Whether an import could take the text for a number, date, time, amount or truth value.
bool ReadsAsAValue(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    return first.isNumber() || first.category() == QChar::Symbol_Currency ||
           QStringView(u".,+-\u2212(").contains(first) || IsTruthValue(text);
}

void AppendQuotedIfNeeded(QString& line, const QString& text) {
    if (!NeedsQuotes(text)) {
        line += text;
        return;
    }
    line += u'"';
    for (const QChar ch : text) {
        if (ch == u'"') {
            line += u'"';
        }
        line += ch;
    }
    line += u'"';
}

void AppendText(QString& line, const QString& cell) {
    QString text = WithControlsMarked(cell);
    if (LooksLikeFormula(text)) {
        text.prepend(u'\'');
    } else if (ReadsAsAValue(QStringView(text).trimmed())) {
        text.prepend(kWordJoiner);
    }
    AppendQuotedIfNeeded(line, text);
}

void AppendCell(QString& line, const ExportTable& table, int col, int row) {
    switch (table.kinds.at(static_cast<std::size_t>(col))) {
    case CellKind::Integer:
        if (const auto number = table.Integer(col, row)) {
            line += QString::number(*number);
            return;
        }
        if (table.Decimal(col, row)) {
            AppendQuotedIfNeeded(line, table.Text(col, row));
            return;
        }
        break;
    case CellKind::Time: {
        // The program's own time of day, written as shown; only what no time holds is guarded.
        QString text = WithControlsMarked(table.Text(col, row));
        if (LooksLikeFormula(text)) {
            text.prepend(u'\'');
        }
        AppendQuotedIfNeeded(line, text);
        return;
    }
    case CellKind::Text:
        break;
    }
    AppendText(line, table.Text(col, row));
}

} // namespace

void WriteCsvLines(const ExportTable& table, const std::function<void(const QByteArray& line)>& out) {
    QString line;
    const auto writeLine = [&](auto appendField) {
        line.clear();
        for (int col = 0; col < table.Columns(); ++col) {
            if (col > 0) {
                line += kSeparator;
            }
            appendField(col);
        }
        line += QStringLiteral("\r\n");
        out(line.toUtf8());
    };
    out(QByteArrayLiteral("\xEF\xBB\xBF"));
    writeLine([&](int col) { AppendText(line, table.Header(col)); });
    for (const int row : table.DataRows()) {
        writeLine([&](int col) { AppendCell(line, table, col, row); });
    }
}

QByteArray CsvText(const ExportTable& table) {
    QByteArray bytes;
    WriteCsvLines(table, [&](const QByteArray& line) { bytes += line; });
    return bytes;
}

WriteResult WriteCsvFile(const ExportTable& table, const QString& path) {
    return WriteFile(path, [&](OutputFile& out) {
        // The file's device gathers the lines into large writes and keeps its first failure.
        WriteCsvLines(table, [&](const QByteArray& line) { out.Device().write(line); });
        return WriteResult{};
    });
}
