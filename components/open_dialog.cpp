/*
 * Asks for one file through a modal Qt dialog or, when ChooserForTests is set, through that
 * function; either way Execute stores the chosen path for FileName() and as the next dialog's
 * starting selection.
 */
#include "components/open_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

QStringList TOpenDialog::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts go in pairs and an unpaired last one is dropped, so an empty filter gives no entries;
    // "Media|*.avi; *.mkv" becomes "Media (*.avi *.mkv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        result << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

void TOpenDialog::prepare(QFileDialog& dialog) const
{
    // Qt's own dialog, so that the patterns match in any letter case on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_fileName.empty())
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(m_fileName)));
    // The name box is a child widget of Qt's own dialog, found by its object name; with its text
    // selected, typing replaces the old name.
    if (auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        nameBox->selectAll();
}

bool TOpenDialog::Execute(QWidget* parent)
{
    std::optional<std::string> chosen;
    if (ChooserForTests) {
        chosen = ChooserForTests();
    } else {
        QFileDialog dialog(parent);
        prepare(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    }
    if (!chosen)
        return false;
    // A cancel has returned above and so keeps the earlier name.
    m_fileName = *chosen;
    return true;
}
