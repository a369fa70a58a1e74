#include "export/CsvWriter.h"

#include <QFile>

namespace {

constexpr char16_t kSeparator = u';';

bool LooksLikeFormula(const QString& text) {
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

void AppendField(QString& line, QString text) {
    if (LooksLikeFormula(text)) {
        text.prepend(u'\'');
    }
    const bool quoted = text.contains(kSeparator) || text.contains(u'"') || text.contains(u'\n') ||
                        text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ');
    if (quoted) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        line += u'"' + text + u'"';
    } else {
        line += text;
    }
}

} // namespace

QByteArray CsvText(const ExportTable& table) {
    QString text;
    const auto appendLine = [&](auto field) {
        for (int col = 0; col < table.Columns(); ++col) {
            if (col > 0) {
                text += kSeparator;
            }
            field(col);
        }
        text += QStringLiteral("\r\n");
    };
    appendLine([&](int col) { AppendField(text, table.Header(col)); });
    for (const int row : table.DataRows()) {
        appendLine([&](int col) {
            if (const auto number = table.Integer(col, row)) {
                text += QString::number(*number);
            } else {
                AppendField(text, table.Text(col, row));
            }
        });
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

WriteResult WriteCsvFile(const ExportTable& table, const QString& path) {
    const QByteArray bytes = CsvText(table);
    return WriteBeside(path, [&](const QString& temporary) {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            return WriteResult::Failed(file.errorString());
        }
        file.close();
        if (file.error() != QFile::NoError) {
            return WriteResult::Failed(file.errorString());
        }
        return WriteResult{};
    });
}
