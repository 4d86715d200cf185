#pragma once
// The open dialog: one file chosen, a typed name need not exist, the file types of Filter
// matched in any letter case, starting with the last file chosen in it.

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

class TOpenDialog {
public:
    // Types in the form "description|*.a;*.b|description 2|*.c"; empty lists every file.
    QString Filter;

    // Shows the dialog modally; true when the user confirmed a name, which FileName() then holds.
    bool Execute(QWidget* parent);
    // Full path, file-system bytes.
    const std::string& FileName() const { return m_fileName; }

    // Replaces the dialog: returns the chosen path, or nothing for a cancel.
    std::function<std::optional<std::string>()> ChooserForTests;

    // The Qt name filters for a Filter text.
    static QStringList NameFilters(const QString& filter);

private:
    void prepare(QFileDialog& dialog) const;

    std::string m_fileName;
};
