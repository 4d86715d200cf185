#pragma once
// The open dialog: one file chosen, a typed name need not exist, the file types of Filter
// matched in any letter case, starting with the last file chosen in it.
//
// The Qt dialog is made at the first Execute and shown again by the later ones: every new Qt
// file dialog builds its icons afresh, and the pixmaps painted from them stay in the
// application's pixmap cache. The dialog goes with this object, or earlier with its parent.

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

class TOpenDialog {
public:
    TOpenDialog() = default;
    ~TOpenDialog();
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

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
    QFileDialog& dialogFor(QWidget* parent);
    void prepare(QFileDialog& dialog) const;

    std::string m_fileName;
    QPointer<QFileDialog> m_dialog;
};
