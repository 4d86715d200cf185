#pragma once
// Accepts local files dropped onto a target widget, as a link only, and hands over their paths,
// which it reads at the drop (a drag that moves over the target is judged by its format alone).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QDropEvent;

class TDropFileTarget : public QObject {
    Q_OBJECT
public:
    explicit TDropFileTarget(QObject* parent = nullptr);
    ~TDropFileTarget() override;

    // Withdraws from the previous target; null withdraws only.
    void SetTarget(QWidget* target);
    QWidget* Target() const { return m_target; }

    // The full paths (file-system bytes) of the last drop's local files, in the drop's order.
    const std::vector<std::string>& DroppedFiles() const { return m_files; }

    // Raised through HandleGuarded after a drop's files have been read, only when there was one.
    std::function<void()> OnDrop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drop(QDropEvent* event);

    QPointer<QWidget> m_target;
    std::vector<std::string> m_files;
};
