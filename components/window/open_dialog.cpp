#include "components/window/open_dialog.h"

#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

QStringList TOpenDialog::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        result << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

namespace {

QLineEdit* nameBoxOf(QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

} // namespace

TOpenDialog::~TOpenDialog()
{
    delete m_dialog;
}

QFileDialog& TOpenDialog::dialogFor(QWidget* parent)
{
    if (!m_dialog) {
        m_dialog = new QFileDialog(parent);
        // Qt's own dialog, so that the patterns match in any letter case on every desktop.
        m_dialog->setOption(QFileDialog::DontUseNativeDialog);
        m_dialog->setFilter(m_dialog->filter() & ~QDir::CaseSensitive);
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setSizeGripEnabled(true);
    } else if (m_dialog->parentWidget() != parent) {
        m_dialog->setParent(parent, m_dialog->windowFlags());
    }
    return *m_dialog;
}

void TOpenDialog::prepare(QFileDialog& dialog) const
{
    QLineEdit* nameBox = nameBoxOf(dialog);
    if (nameBox && nameBox->completer())
        nameBox->completer()->setWidget(nameBox); // taken away when the dialog last closed
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_fileName.empty())
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(m_fileName)));
    if (!nameBox)
        return;
    if (m_fileName.empty())
        nameBox->clear(); // a name typed before a cancel is not a choice
    nameBox->selectAll();
}

bool TOpenDialog::Execute(QWidget* parent)
{
    std::optional<std::string> chosen;
    if (ChooserForTests) {
        chosen = ChooserForTests();
    } else {
        QFileDialog& dialog = dialogFor(parent);
        prepare(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
        // The name box's completion list is a window of its own: open when the dialog closes,
        // or opened later when a folder listing comes in, it would take the next click meant
        // for the main window. Without its widget it hides and completes nothing; prepare
        // gives the widget back.
        if (QLineEdit* nameBox = nameBoxOf(dialog); nameBox && nameBox->completer())
            nameBox->completer()->setWidget(nullptr);
    }
    if (!chosen)
        return false;
    m_fileName = *chosen;
    return true;
}
